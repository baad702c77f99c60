#!/bin/bash
# Saves PNGs of the main window under a window manager, with a loaded log whose fixes hold photos
# (fuchsia rows) and the photo panel showing that folder's thumbnails: first at the window's
# default size, then, when a second name is given, after the window was made larger. Checks that
# the window's caption is exactly the program's own. Builds what it needs first. Not run by CTest.
# usage: scripts/screenshot.sh [OUT.png] [LARGER.png]   (default: screenshot.png here)
# LARGER_SIZE=WxH sets the larger client size (default 1380x800, on a 1400x900 screen).
# Needs xvfb, imagemagick and exiftool (for the photos); installs xdotool and openbox through apt
# if missing.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
tools="$repo/tools"
build=${BUILD_DIR:-$repo/build/screenshot}
out=$(realpath -m "${1:-screenshot.png}")
larger=""
[[ -n ${2:-} ]] && larger=$(realpath -m "$2")
larger_size=${LARGER_SIZE:-1380x800}

for tool in xdotool openbox; do
    if ! command -v "$tool" > /dev/null; then
        apt-get install -y "$tool" > /dev/null
    fi
done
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
work=$1 program=$2 out=$3 larger=$4 larger_size=$5
cd "$work"
openbox > /dev/null 2>&1 &
sleep 1
"$program" &
app=$!
trap 'kill "$app" 2> /dev/null || true' EXIT
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name "^Corvane 1" 2> /dev/null | head -1 || true)
    [[ -n $window ]] && break
    sleep 0.2
done
[[ -n $window ]] || { echo "the window did not appear" >&2; exit 1; }
sleep 1.5
title=$(xdotool getwindowname "$window")
[[ $title == "Corvane 1.5.0.48" ]] || { echo "unexpected caption: '$title'" >&2; exit 1; }
# The class the menu entry names (StartupWMClass), so that the desktop groups the window with it.
xprop -id "$window" WM_CLASS | grep -q '"Corvane"$' || { echo "unexpected window class" >&2; exit 1; }
sleep 0.5
# Clicks at client coordinates of the default layout. The photo panel's open button (rightmost
# of its row), then the file dialog's name field.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep "$3"; }
click 985 392 1.5
xdotool type --delay 5 "$work/photos/IMG_0001.jpg"
xdotool key Return
sleep 2
# The tree's root, so that the grid shows every fix; then a user's click on the second thumbnail:
# the grid moves to its fix, which holds the photo and stays fuchsia while selected.
click 48 231 1
click 840 470 1.5
# The window with its frame: the client area and the decorations the window manager adds.
shoot() {
    local extents left right top bottom x y width height
    extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left right top bottom <<< "${extents:-0 0 0 0}"
    read -r x y width height < <(xwininfo -id "$window" | awk '
        /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
        /Width:/ {w = $NF} /Height:/ {h = $NF} END {print x, y, w, h}')
    import -window root -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
        +repage "$1"
}
shoot "$out"
if [[ -n $larger ]]; then
    xdotool windowsize "$window" "${larger_size%x*}" "${larger_size#*x}"
    sleep 2
    shoot "$larger"
fi
DRIVE
chmod +x "$work/drive.sh"
xvfb-run -a -s "-screen 0 1400x900x24" "$work/drive.sh" "$work" "$build/src/app/gui/corvane" \
    "$out" "$larger" "$larger_size"
echo "$out"
[[ -z $larger ]] || echo "$larger"
