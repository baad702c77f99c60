#!/usr/bin/env bash
# Measures loading a 1,000,000-fix log beside the peer reading the same fixes from unicsv.
# usage: bench/log_load.sh BUILD_DIR [FIXES]
set -euo pipefail
build=${1:?usage: bench/log_load.sh BUILD_DIR [FIXES]}
fixes=${2:-1000000}
tools="$(cd "$(dirname "$0")/.." && pwd)/tools"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

python3 "$tools/gen_log.py" "$fixes" "$data/log.nav" --unicsv "$data/log.csv"
shuf --random-source=<(yes) "$data/log.nav" > "$data/shuffled.nav"
export CORVANE_BENCH_LOG="$data/log.nav" CORVANE_BENCH_SHUFFLED_LOG="$data/shuffled.nav"

"$build/bench/bench_tracklog" --benchmark_filter=PeakMemory
"$build/bench/bench_tracklog" --benchmark_filter=Load

echo "peer: gpsbabel reading the same fixes from unicsv (3 runs)"
for run in 1 2 3; do
  /usr/bin/time -f "%e s, peak %M KB" env TZ=UTC gpsbabel -t -i unicsv -f "$data/log.csv" -o unicsv -F /dev/null
done
