#!/usr/bin/env bash
# Whether the photo work of a geotag run stays flat as the log grows: the CPU time of
# `corvane-cli geotag` over PHOTOS camera photos minus the same run over an empty folder, on a
# small and a large log, side by side; each figure is the median of RUNS runs, and every run
# tags fresh copies of the photos. With a second build folder, its corvane-cli runs beside (a
# baseline for a change). The data is made in a temporary folder and removed afterwards.
# usage: [RUNS=5] [SMALL_FIXES=20000] [LARGE_FIXES=5000000] [PHOTOS=200] \
#        bench/geotag_scale.sh BUILD_DIR [BASELINE_BUILD_DIR]
set -euo pipefail
runs=${RUNS:-5}
declare -A fixes=([small]=${SMALL_FIXES:-20000} [large]=${LARGE_FIXES:-5000000})
photos=${PHOTOS:-200}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
take_builds "usage: [RUNS=5] [SMALL_FIXES=20000] [LARGE_FIXES=5000000] [PHOTOS=200] bench/geotag_scale.sh BUILD_DIR [BASELINE_BUILD_DIR]" "$@"
open_data_folder

echo "making a ${fixes[small]}-fix and a ${fixes[large]}-fix log and $photos camera photos in $data"
for log in small large; do
    python3 "$here/../tools/gen_log.py" "${fixes[$log]}" "$data/$log.nav"
done
TZ_OFFSET_HOURS=0 "$here/../tools/gen_photos.sh" --camera "$photos" "$data/photos" >/dev/null
mkdir "$data/empty"

for ((run = 1; run <= runs; run++)); do
    for log in small large; do
        for side in "${sides[@]}"; do
            rm -rf "$data/work" && cp -r "$data/photos" "$data/work"
            run_timed "$data/$side.$log.photos" "${cli[$side]}" geotag "$data/$log.nav" "$data/work"
            run_timed "$data/$side.$log.empty" "${cli[$side]}" geotag "$data/$log.nav" "$data/empty"
        done
    done
done

echo "seconds, median of $runs runs; photo work = CPU with the photos - CPU with the empty folder"
# The system time of writing the photos' page cache varies threefold with the virtual machine's
# memory (see settle_memory), whatever the log: the photo work in user time is printed beside.
printf '%-9s %-6s %9s %12s %9s %12s %11s %11s\n' corvane log wall cpu_photos wall_empty cpu_empty \
    photo_work user_work
for side in "${sides[@]}"; do
    declare -A work=() user_work=()
    for log in small large; do
        runs_with="$data/$side.$log.photos" runs_without="$data/$side.$log.empty"
        cpu_with=$(median "$runs_with" 2) cpu_without=$(median "$runs_without" 2)
        work[$log]=$(awk -v a="$cpu_with" -v b="$cpu_without" 'BEGIN { printf "%.2f", a - b }')
        user_work[$log]=$(awk -v a="$(median "$runs_with" 3)" -v b="$(median "$runs_without" 3)" \
            'BEGIN { printf "%.2f", a - b }')
        printf '%-9s %-6s %9s %12s %9s %12s %11s %11s\n' "$side" "$log" "$(median "$runs_with" 1)" \
            "$cpu_with" "$(median "$runs_without" 1)" "$cpu_without" "${work[$log]}" \
            "${user_work[$log]}"
    done
    echo "$side: photo work on the large log / on the small log = $(ratio "${work[large]}" "${work[small]}")x," \
        "in user time $(ratio "${user_work[large]}" "${user_work[small]}")x (goal: at most 1.3x)"
done
