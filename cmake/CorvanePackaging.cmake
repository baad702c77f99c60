# The Debian package (scripts/package.sh): one package with the programs, kavlink and the desktop
# files. Its dependencies come from the binaries themselves (dpkg-shlibdeps), plus what Qt loads
# at run time rather than links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "${CORVANE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download, view, export and geotag GPS track logs")
# Debian's long description: lines under 80 characters.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Corvane works beside a battery-powered GPS track logger. It downloads the"
    "logger's memory over a serial port, loads track logs (.nav files) into a"
    "time-ordered view shown as a journey tree, a grid and a statistics panel,"
    "filters them, exports them as NAV, CSV, GPX, NMEA, KML and KMZ, and geotags"
    "JPEG photos by their capture time, changing nothing but their EXIF block."
    ""
    "This package holds the application, the batch tool corvane-cli, the logger"
    "simulator corvane-logger-sim, and libkavlink, the C library that speaks the"
    "logger's protocol, with its header and pkg-config file.")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's SVG icons go through Qt's SVG plugins, which no binary links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# More thumbnail formats, native Wayland windows, opening exports in other programs, and the
# certificates that https map tile servers are checked against.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-image-formats-plugins, qt6-wayland, xdg-utils, ca-certificates")
# libkavlink.so.N is public: programs built against it depend on this package, and installing
# or removing it refreshes the loader's cache through libc's trigger.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers)

include(CPack)
