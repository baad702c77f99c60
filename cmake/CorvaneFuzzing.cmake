# A fuzz build (CORVANE_FUZZ): libFuzzer drives the targets of tests/fuzz, and every library is built
# with libFuzzer's coverage hooks, AddressSanitizer and UndefinedBehaviorSanitizer, so that an input
# reaching a new branch is kept and one that breaks memory or the language's rules stops the run.
# Only clang has libFuzzer: with another compiler the fuzz targets are simply not built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "CORVANE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++): the fuzz targets are not built")
    set(CORVANE_FUZZ OFF)
    return()
endif()

# The fuzz targets need the core only.
set(CORVANE_BUILD_QT OFF)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)

set(CORVANE_FUZZ_SECONDS 30 CACHE STRING "How long CTest runs each fuzz target, in seconds")

add_custom_target(corvane_fuzzers)

# corvane_add_fuzzer(NAME SOURCES files... LIBS libraries... SEEDS folder)
# A libFuzzer program (its sources define LLVMFuzzerTestOneInput) and a CTest test labelled "fuzz"
# that runs it for CORVANE_FUZZ_SECONDS from the committed seeds. New inputs it finds go to the
# build folder's corpus, never into the sources; an input that crashes is kept in the build folder's
# fuzz-artifacts and fails the test.
function(corvane_add_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(corvane_fuzzers ${name})

    get_filename_component(seeds ${ARG_SEEDS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    set(corpus ${PROJECT_BINARY_DIR}/fuzz-corpus/${name})
    set(artifacts ${PROJECT_BINARY_DIR}/fuzz-artifacts/${name})
    file(MAKE_DIRECTORY ${corpus} ${artifacts})
    add_test(NAME ${name}
        COMMAND ${name} -max_total_time=${CORVANE_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                -print_final_stats=1 -artifact_prefix=${artifacts}/ ${corpus} ${seeds})
    math(EXPR limit "${CORVANE_FUZZ_SECONDS} + 300")
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT ${limit})
endfunction()
