#!/usr/bin/env bash
# Builds the Debian package and prints its path.
# usage: scripts/package.sh [BUILD_DIR]   (default build/release)
# A BUILD_DIR that is already configured keeps its build type (CI packages its test build rather
# than compiling everything a third time); a new one is configured for a release. Either way the
# install prefix is /usr, so that the library lands in Debian's multiarch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build/release}")
"$root/scripts/setup.sh" >&2

configure=(-DCMAKE_INSTALL_PREFIX=/usr)
if [[ ! -f $build/CMakeCache.txt ]]; then
    configure+=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=OFF)
fi
cmake -S "$root" -B "$build" "${configure[@]}" > /dev/null
# Only what the package holds: a release tree need not build the tests first.
cmake --build "$build" --target corvane corvane-cli corvane-logger-sim kavlink corvane-data >&2

out=$build/package
rm -rf "$out"
(cd "$build" && cpack -B "$out" > "$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
ls "$out"/*.deb
