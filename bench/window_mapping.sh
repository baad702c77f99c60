#!/usr/bin/env bash
# The window's automatic photo mapping beside `corvane-cli geotag` on the same photos: PHOTOS
# camera photos on a FIXES-fix log, RUNS runs of each, taken in turns, each on fresh copies of the
# photos, the disk synced before each. The window's run is timed by bench/photo_panel_timing from
# the click to its summary (the log already shown); the batch tool's run whole, and without its
# start (the same run over an empty folder taken away). Prints the medians, wall and CPU seconds,
# and the window's time over the batch tool's. The data is made in a temporary folder and removed
# afterwards.
# Both runs start SETTLE seconds after the disk was synced (see settle_memory): the window's
# run starts seconds after the copy anyway (start, thumbnails, an idle process).
# usage: [RUNS=5] [FIXES=20000] [PHOTOS=200] [SETTLE=5] bench/window_mapping.sh BUILD_DIR
set -euo pipefail
runs=${RUNS:-5}
fixes=${FIXES:-20000}
photos=${PHOTOS:-200}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
take_builds "usage: [RUNS=5] [FIXES=20000] [PHOTOS=200] [SETTLE=5] bench/window_mapping.sh BUILD_DIR" "$@"
timing="$(cd "$1" && pwd)/bench/photo_panel_timing"
open_data_folder

echo "making a $fixes-fix log and $photos camera photos in $data"
python3 "$here/../tools/gen_log.py" "$fixes" "$data/log.nav"
TZ_OFFSET_HOURS=0 "$here/../tools/gen_photos.sh" --camera "$photos" "$data/photos" >/dev/null
mkdir -p "$data/empty" "$data/window"
cp "$data/log.nav" "$data/window/gps_log.nav"

for ((run = 1; run <= runs; run++)); do
    rm -rf "$data/work" && cp -r "$data/photos" "$data/work" && settle_memory
    run_timed "$data/cli.photos" "${cli[ours]}" geotag "$data/log.nav" "$data/work"
    run_timed "$data/cli.empty" "${cli[ours]}" geotag "$data/log.nav" "$data/empty"
    rm -rf "$data/work" && cp -r "$data/photos" "$data/work" && settle_memory
    QT_QPA_PLATFORM=offscreen "$timing" "$data/window" "$data/work" "$data/work" 2>/dev/null |
        awk '/^mapping run/ { printf "%.2f %.2f\n", $3 / 1000, $6 / 1000 }' >> "$data/window.run"
done

paste "$data/cli.photos" "$data/cli.empty" |
    awk '{ printf "%.2f %.2f\n", $1 - $4, $2 - $5 }' > "$data/cli.work"
echo "seconds, median of $runs runs"
printf '%-34s %6s %6s\n' run wall cpu
for side in window.run cli.photos cli.work; do
    case $side in
        window.run) name="window: click to summary" ;;
        cli.photos) name="corvane-cli geotag, whole" ;;
        cli.work) name="corvane-cli geotag, without start" ;;
    esac
    printf '%-34s %6s %6s\n' "$name" "$(median "$data/$side" 1)" "$(median "$data/$side" 2)"
done
echo "window / batch tool (wall): $(ratio "$(median "$data/window.run" 1)" "$(median "$data/cli.photos" 1)") whole," \
    "$(ratio "$(median "$data/window.run" 1)" "$(median "$data/cli.work" 1)") without its start (goal: at most 1.10)"
