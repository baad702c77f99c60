#!/bin/bash
# Writes a folder of real JPEG photos whose capture times fall inside a log made by gen_log.py, for
# benchmarks, screenshots and checks by hand.
# usage: gen_photos.sh [--camera] N DIR
#   N photos IMG_0001.jpg... (640x480, or 4000x3000 and about 3 MB each with --camera), each with
#   EXIF Make, Model, DateTimeOriginal and CreateDate, and one NOEXIF_000k.jpg without any EXIF for
#   every 50 photos.
#   Photo k (from 0) is taken LOG_START + 90 s + 37 s * k, give or take 3 s, on a camera clock that
#   runs TZ_OFFSET_HOURS ahead of the log's UTC (default 8: a camera on local time; 0: the log's
#   clock). LOG_START defaults to gen_log.py's start, "2008-03-15 00:30:00". SEED (default 7) fixes
#   the jitter. Needs imagemagick and exiftool.
set -euo pipefail
geometry=640x480 patterns=6 grain=()
if [[ ${1:-} == --camera ]]; then
    # Camera-size frames with sensor-like noise, so that they compress like real photos.
    geometry=4000x3000 patterns=3 grain=(-blur 0x1.5 -attenuate 0.3 +noise Gaussian)
    shift
fi
[[ $# -eq 2 ]] || { echo "usage: $0 [--camera] N DIR" >&2; exit 2; }
count=$1 folder=$2
first_second=$(date -u -d "${LOG_START:-2008-03-15 00:30:00}" +%s)
clock_ahead=$(( ${TZ_OFFSET_HOURS:-8} * 3600 ))
RANDOM=${SEED:-7}

mkdir -p "$folder"
patterns_dir=$(mktemp -d)
trap 'rm -rf "$patterns_dir"' EXIT
for ((p = 0; p < patterns; p++)); do
    convert -seed $((p + 11)) -size "$geometry" plasma:fractal "${grain[@]}" -quality 90 \
        "$patterns_dir/p$p.jpg"
done

# One exiftool process for every photo: its argument file runs a command per -execute.
commands="$patterns_dir/commands"
: > "$commands"
for ((k = 0; k < count; k++)); do
    photo=$(printf '%s/IMG_%04d.jpg' "$folder" $((k + 1)))
    cp "$patterns_dir/p$((k % patterns)).jpg" "$photo"
    taken=$((first_second + clock_ahead + 90 + 37 * k + RANDOM % 7 - 3))
    stamp=$(date -u -d "@$taken" '+%Y:%m:%d %H:%M:%S')
    printf '%s\n' -q -overwrite_original -Make=TestCam -Model=TC-100 \
        "-DateTimeOriginal=$stamp" "-CreateDate=$stamp" "$photo" -execute >> "$commands"
done
[[ $count -eq 0 ]] || exiftool -@ "$commands"
for ((k = 0; k < (count + 49) / 50; k++)); do
    cp "$patterns_dir/p$((k % patterns)).jpg" "$(printf '%s/NOEXIF_%04d.jpg' "$folder" $((k + 1)))"
done
