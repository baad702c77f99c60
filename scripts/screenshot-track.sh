#!/bin/bash
# Saves two PNGs of the track window under Xvfb: the whole of a generated log (journey lines,
# photo markers, the profile) and the same zoomed in on its photos with one picked (the cursor
# ring) and the profile against distance. Map tiles are off: the pictures must not depend on the
# network. Builds what it needs first. Not run by CTest.
# usage: scripts/screenshot-track.sh [OUT_FOLDER]   (default: the current folder)
# Needs xvfb, imagemagick and exiftool (for the photos); installs xdotool through apt if missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tools="$repo/tools"
build=${BUILD_DIR:-$repo/build/screenshot}
out=$(realpath -m "${1:-.}")
mkdir -p "$out"

if ! command -v xdotool > /dev/null; then
    apt-get install -y xdotool > /dev/null
fi
cmake -S "$repo" -B "$build" -G Ninja > /dev/null
ninja -C "$build" corvane corvane-cli > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$tools/gen_log.py" 30000 "$work/log.nav"
TZ_OFFSET_HOURS=0 "$tools/gen_photos.sh" 12 "$work/photos" > /dev/null
"$build/src/cli/corvane-cli" geotag "$work/log.nav" "$work/photos" \
    --save-nav "$work/gps_log.nav" > /dev/null || true
# Settings of its own: no tiles, and the user's settings stay as they are.
mkdir -p "$work/config/corvane"
printf '{"Software\\\\Corvane": {"TileUrlTemplate": "none"}}' > "$work/config/corvane/settings.json"

cat > "$work/drive.sh" <<'DRIVE'
#!/bin/bash
set -euo pipefail
cd "$1"
XDG_CONFIG_HOME="$1/config" "$2" &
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
# "All" in the tree, then the track window's button (right of POI).
xdotool mousemove 48 231 click 1
sleep 1
xdotool mousemove 519 178 click 1
sleep 2
track=$(xdotool search --name "^Track$" | head -1)
xdotool windowsize "$track" 900 640
xdotool windowmove "$track" 0 0
sleep 2
import -window "$track" "$1/whole.png"
# Three wheel notches in on the photos, a click on one of their markers, the profile against
# distance.
xdotool mousemove 450 380 click 4 sleep 0.3 click 4 sleep 0.3 click 4
sleep 1.5
xdotool mousemove 419 381 click 1
sleep 1
xdotool mousemove 140 14 click 1
sleep 1.5
xdotool mousemove 600 120
sleep 0.5
import -window "$track" "$1/zoomed.png"
kill "$app"
DRIVE
chmod +x "$work/drive.sh"
xvfb-run -a -s "-screen 0 1400x900x24" "$work/drive.sh" "$work" "$build/src/app/gui/corvane"
for shot in whole zoomed; do
    convert "$work/$shot.png" -strip -colors 160 "$out/track-window-$shot.png"
    echo "$out/track-window-$shot.png"
done
