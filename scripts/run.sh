#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds Corvane and starts it in the current directory (where it
# looks for gps_log.nav).
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build/release" --target corvane corvane-cli
cd "$here"
exec "$root/build/release/src/app/gui/corvane" "$@"
