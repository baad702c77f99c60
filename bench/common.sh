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

# run_timed OUT_FILE COMMAND...: runs COMMAND with its output discarded and appends
# "WALL CPU" (seconds; CPU is user plus system time of the command and its children) to OUT_FILE.
run_timed() {
    local out=$1 figures
    shift
    figures=$(mktemp)
    /usr/bin/time -f "%e %U %S" -o "$figures" "$@" >/dev/null
    awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$figures" >> "$out"
    rm -f "$figures"
}

# median FILE COLUMN: the median of a column of numbers (1 wall, 2 CPU).
median() {
    awk -v column="$2" '{ print $column }' "$1" | sort -g |
        awk '{ value[NR] = $1 } END { print (NR % 2) ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B to two decimals ("inf" when B is 0).
ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { if (b == 0) print "inf"; else printf "%.2f\n", a / b }'
}
