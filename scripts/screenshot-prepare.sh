# Sourced by the screenshot scripts, with `fixes` set: builds the window and the batch tool, then
# makes a folder `work` (removed on exit) holding gps_log.nav, a generated log of that many fixes
# whose first fixes hold the photos of work/photos. Sets repo, tools, build and work.
repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
tools="$repo/tools"
build=${BUILD_DIR:-$repo/build/screenshot}

if ! command -v xdotool > /dev/null; then
    apt-get install -y xdotool > /dev/null
fi
cmake -S "$repo" -B "$build" -G Ninja > /dev/null
ninja -C "$build" corvane corvane-cli > /dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$tools/gen_log.py" "$fixes" "$work/log.nav"
# Photos on the log's clock, so that their capture times select fixes.
TZ_OFFSET_HOURS=0 "$tools/gen_photos.sh" 12 "$work/photos" > /dev/null
# Map them in the batch tool; the window then starts with a log whose fixes hold the photos.
"$build/src/cli/corvane-cli" geotag "$work/log.nav" "$work/photos" \
    --save-nav "$work/gps_log.nav" > /dev/null || true

# What every drive script (run under Xvfb with the work folder and the window's program) sources
# first: starts the window there, waits for it and moves it to the top-left corner; sets app and
# window.
cat > "$work/start-window.sh" <<'START'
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
START
