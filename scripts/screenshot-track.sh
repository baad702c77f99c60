#!/bin/bash
# Saves two PNGs of the track window under Xvfb: the whole of a generated log (journey lines,
# photo markers, the profile) and the same zoomed in on its photos with one picked (the cursor
# ring) and the profile against distance. Map tiles are off: the pictures must not depend on the
# network. Builds what it needs first. Not run by CTest.
# usage: scripts/screenshot-track.sh [OUT_FOLDER]   (default: the current folder)
# Needs xvfb, imagemagick and exiftool (for the photos); installs xdotool through apt if missing.
set -euo pipefail
out=$(realpath -m "${1:-.}")
mkdir -p "$out"
fixes=30000
source "$(dirname "$0")/screenshot-prepare.sh"
# Settings of its own: no tiles, and the user's settings stay as they are.
mkdir -p "$work/config/corvane"
printf '{"Software\\\\Corvane": {"TileUrlTemplate": "none"}}' > "$work/config/corvane/settings.json"

cat > "$work/drive.sh" <<'DRIVE'
#!/bin/bash
set -euo pipefail
# Settings of its own: the environment reaches the window.
export XDG_CONFIG_HOME="$1/config"
source "$1/start-window.sh"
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
