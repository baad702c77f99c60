# Shared by the comparison scripts (sourced, not run): the builds to time, timing a command and
# taking medians.

# take_builds USAGE BUILD_DIR [BASELINE_BUILD_DIR]: sets sides to "ours", then "baseline" when a
# second folder is given, and cli[SIDE] to the corvane-cli of each; prints USAGE and exits without
# a folder.
declare -A cli=()
sides=()
take_builds() {
    local usage=$1
    shift
    if [[ $# -lt 1 ]]; then
        echo "$usage" >&2
        exit 2
    fi
    cli[ours]="$(cd "$1" && pwd)/src/cli/corvane-cli"
    sides=(ours)
    if [[ $# -ge 2 ]]; then
        cli[baseline]="$(cd "$2" && pwd)/src/cli/corvane-cli"
        sides+=(baseline)
    fi
}

# open_data_folder: sets data to a new temporary folder, removed when the script ends.
open_data_folder() {
    data=$(mktemp -d)
    trap 'rm -rf "$data"' EXIT
}

# settle_memory: syncs the disk and waits SETTLE seconds (default 5), so that runs compared side
# by side start alike. On a virtual machine whose balloon hands freed memory back to the host,
# writing page cache into memory freed a moment ago costs a third of writing into memory the host
# has taken back (measured: 800 MB of photos copied with 0.37 s of system time right after the
# old copies were removed, 1.2-1.3 s five seconds later). A run that writes at once after a copy
# would pay the cheap case and one that first loads a large log the dear one.
settle_memory() {
    sync
    sleep "${SETTLE:-5}"
}

# run_timed OUT_FILE COMMAND...: runs COMMAND with its output discarded and appends
# "WALL CPU USER" (seconds; CPU is user plus system time of the command and its children, USER
# the user time alone) to OUT_FILE.
run_timed() {
    local out=$1 figures
    shift
    figures=$(mktemp)
    /usr/bin/time -f "%e %U %S" -o "$figures" "$@" >/dev/null
    awk '{ printf "%.2f %.2f %.2f\n", $1, $2 + $3, $2 }' "$figures" >> "$out"
    rm -f "$figures"
}

# median FILE COLUMN: the median of a column of numbers (1 wall, 2 CPU, 3 user time).
median() {
    awk -v column="$2" '{ print $column }' "$1" | sort -g |
        awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B to two decimals ("inf" when B is 0).
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "inf"; else printf "%.2f\n", a / b }'
}
