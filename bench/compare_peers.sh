#!/usr/bin/env bash
# The file exports beside gpsbabel writing the same fixes, read from the unicsv file the log
# generator writes beside the log: `corvane-cli export gpx|nmea|kml` against gpsbabel's gpx,
# nmea and line-only kml (points=0). With a second build folder, its corvane-cli runs beside
# (a baseline for a change). Runs interleave; each figure is the median of RUNS runs. Wall time
# needs two free cores to mean anything; CPU time is user plus system time.
# usage: [FIXES=1000000] [RUNS=5] bench/compare_peers.sh BUILD_DIR [BASELINE_BUILD_DIR]
set -euo pipefail
fixes=${FIXES:-1000000} runs=${RUNS:-5}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
take_builds "usage: [FIXES=1000000] [RUNS=5] bench/compare_peers.sh BUILD_DIR [BASELINE_BUILD_DIR]" "$@"
open_data_folder

echo "making a $fixes-fix log and its unicsv twin in $data"
python3 "$here/../tools/gen_log.py" "$fixes" "$data/log.nav" --unicsv "$data/log.csv"
mkdir "$data/times" "$data/out"

declare -A peer_format=([gpx]=gpx [nmea]=nmea [kml]=kml,points=0)
for ((run = 1; run <= runs; run++)); do
    for format in gpx nmea kml; do
        for side in "${sides[@]}"; do
            run_timed "$data/times/$side.$format" "${cli[$side]}" export "$format" \
                "$data/log.nav" "$data/out/$side"
        done
        run_timed "$data/times/peer.$format" env TZ=UTC gpsbabel -t -i unicsv \
            -f "$data/log.csv" -o "${peer_format[$format]}" -F "$data/out/peer.$format"
    done
done

echo "seconds, median of $runs runs; speed-up = gpsbabel's time / corvane's (goal: at least 10x)"
printf '%-6s %-9s %9s %9s %10s %10s %12s %12s\n' format corvane wall cpu peer_wall peer_cpu \
    per_cpu_sec per_wall_sec
for format in gpx nmea kml; do
    peer_wall=$(median "$data/times/peer.$format" 1)
    peer_cpu=$(median "$data/times/peer.$format" 2)
    for side in "${sides[@]}"; do
        wall=$(median "$data/times/$side.$format" 1) cpu=$(median "$data/times/$side.$format" 2)
        printf '%-6s %-9s %9s %9s %10s %10s %11sx %11sx\n' "$format" "$side" "$wall" "$cpu" \
            "$peer_wall" "$peer_cpu" "$(ratio "$peer_cpu" "$cpu")" "$(ratio "$peer_wall" "$wall")"
    done
done
