#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything with warnings as errors, and runs every test:
# the full suite, the core suites again under a comma-decimal locale, the Debian package (made
# from the same build) checked from an unpacked copy, the core suites built with AddressSanitizer
# and UndefinedBehaviorSanitizer, and each fuzz target for a fixed time. Exits non-zero on the
# first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== format check"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

echo "== build"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"

echo "== tests"
ctest --test-dir build/test --output-on-failure -j "$jobs"

echo "== core tests under a comma-decimal locale"
LC_ALL=de_DE.UTF-8 ctest --test-dir build/test --output-on-failure -j "$jobs" -L core

echo "== package, checked from an unpacked copy"
deb=$(scripts/package.sh build/test)
scripts/check-package.sh "$deb"

echo "== core tests with sanitizers"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCORVANE_WERROR=ON \
    -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_QT=OFF -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

# --- fuzzing: each target of tests/fuzz for a fixed time from its seeds; a crash fails the run
echo "== fuzz targets"
if command -v clang++ >/dev/null; then
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVANE_WERROR=ON \
        -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON -DCORVANE_FUZZ_SECONDS=30 >/dev/null
    cmake --build build/fuzz -j "$jobs" --target corvane_fuzzers
    ctest --test-dir build/fuzz --output-on-failure -j "$jobs" -L fuzz
    grep -E '^[0-9]+/[0-9]+ Testing:|^Done [0-9]+ runs' build/fuzz/Testing/Temporary/LastTest.log
else
    echo "clang++ is missing: the fuzz targets are not built"
fi
