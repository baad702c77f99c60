# Where `cmake --install` and the package put the programs and kavlink (GNU layout; under /usr the
# library goes to the multiarch folder Debian uses).

# Installed programs find libkavlink through a path relative to their own folder, so that an
# installed tree runs wherever its prefix is, and never reaches back into the build tree or the
# working directory.
file(RELATIVE_PATH library_from_programs ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})

install(TARGETS kavlink corvane-logger-sim)
install(FILES ${PROJECT_SOURCE_DIR}/src/device/include/device/kavlink.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(CORVANE_BUILD_QT)
    set_target_properties(corvane corvane-cli PROPERTIES
        INSTALL_RPATH "$ORIGIN/${library_from_programs}")
    install(TARGETS corvane corvane-cli)
endif()
