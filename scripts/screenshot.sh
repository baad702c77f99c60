#!/bin/bash
# Saves a PNG of the main window with a loaded log whose fixes hold photos (fuchsia rows) and the
# photo panel showing that folder's thumbnails. Builds what it needs first. Not run by CTest.
# usage: scripts/screenshot.sh [OUT.png]   (default: screenshot.png in the current folder)
# Needs xvfb, imagemagick and exiftool (for the photos); installs xdotool through apt if missing.
set -euo pipefail
out=$(realpath -m "${1:-screenshot.png}")
fixes=3000
source "$(dirname "$0")/screenshot-prepare.sh"

cat > "$work/drive.sh" <<'DRIVE'
#!/bin/bash
set -euo pipefail
source "$1/start-window.sh"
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
