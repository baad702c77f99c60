#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds everything with warnings as errors, and runs every test:
# the full suite, the core suites again under a comma-decimal locale, the Debian package (made
# from the same build) checked from an unpacked copy, and the core suites built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Exits non-zero on the first failure.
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
