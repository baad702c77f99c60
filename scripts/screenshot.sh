#!/bin/bash
# Saves a PNG of the main window with a loaded log whose fixes hold photos (fuchsia rows) and the
# photo panel showing that folder's thumbnails. Builds what it needs first. Not run by CTest.
# usage: scripts/screenshot.sh [OUT.png]   (default: screenshot.png in the current folder)
# Needs xvfb, imagemagick and exiftool (for the photos); installs xdotool through apt if missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tools="$repo/tools"
build=${BUILD_DIR:-$repo/build/screenshot}
out=$(realpath -m "${1:-screenshot.png}")

if ! command -v xdotool > /dev/null; then
    apt-get install -y xdotool > /dev/null
fi
cmake -S "$repo" -B "$build" -G Ninja > /dev/null
ninja -C "$build" corvane corvane-cli > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$tools/gen_log.py" 3000 "$work/log.nav"
# Photos on the log's clock, so that their capture times select fixes.
TZ_OFFSET_HOURS=0 "$tools/gen_photos.sh" 12 "$work/photos" > /dev/null
# Map them in the batch tool; the window then starts with a log whose fixes hold the photos.
"$build/src/cli/corvane-cli" geotag "$work/log.nav" "$work/photos" \
    --save-nav "$work/gps_log.nav" > /dev/null || true

cat > "$work/drive.sh" <<'DRIVE'
#!/bin/bash
set -euo pipefail
cd "$1"
"$2" &
app=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "Corvane 1" 2> /dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.2
done
[[ -n $window ]] || { echo "the window did not appear" >&2; kill "$app"; exit 1; }
sleep 1.5
xdotool windowmove "$window" 0 0
sleep 0.5
# The photo panel's open button (rightmost of its row), then the file dialog's name field.
xdotool mousemove 985 392 click 1
sleep 1.5
xdotool type --delay 5 "$1/photos/IMG_0001.jpg"
xdotool key Return
sleep 2
# A user's click on the second thumbnail: the grid moves to its fix.
xdotool mousemove 840 470 click 1
sleep 1.5
# The row above it, so that the photo's row shows its fuchsia instead of the selection.
xdotool mousemove 400 561 click 1
sleep 1
import -window root "$3"
kill "$app"
DRIVE
chmod +x "$work/drive.sh"
xvfb-run -a -s "-screen 0 1100x760x24" "$work/drive.sh" "$work" "$build/src/app/gui/corvane" \
    "$work/shot.png"
convert "$work/shot.png" -crop 1012x740+0+0 +repage "$out"
echo "$out"
