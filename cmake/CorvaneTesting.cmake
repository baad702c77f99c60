# Test helpers shared by every test folder.
find_package(GTest REQUIRED)
include(GoogleTest)

# corvane_add_gtest(NAME SOURCES... LIBS libs...)
# One GoogleTest binary per folder; its main sets the user's locale so that a run under a
# comma-decimal locale really exercises the locale-independent number handling.
function(corvane_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} corvane_test_main GTest::gtest GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
