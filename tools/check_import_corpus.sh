#!/usr/bin/env bash
# Compares what the import reads from each file of a folder with what gpsbabel reads from it, and
# prints one line per disagreement (nothing for a file on which both agree). Not part of the test
# suite: run it by hand over a folder of real tracks from other devices. The folder is only read.
#
# usage: tools/check_import_corpus.sh FOLDER [BUILD_DIR]
#   BUILD_DIR (default build/dev) must hold tests/import/corvane_import_dump.
#
# For each file the import recognises (GPX, KML, KMZ, NMEA, unicsv), its track points are compared
# with gpsbabel's track and route points (-t, -r) and its landmarks with gpsbabel's waypoints (-w),
# as sets of positions (to 1e-6 degrees) and times (to the second); a KMZ is compared with
# gpsbabel's reading of its KML document, an NMEA file with gpsbabel's reading of its RMC
# sentences. Files only gpsbabel reads go through the import's
# gpsbabel path, with the format whose extension the file has. gpsbabel runs with TZ=UTC, as its
# unicsv times are local times otherwise.
set -euo pipefail
folder=${1:?usage: tools/check_import_corpus.sh FOLDER [BUILD_DIR]}
build=${2:-build/dev}
dump="$build/tests/import/corvane_import_dump"
[ -x "$dump" ] || { echo "missing $dump: build the target corvane_import_dump" >&2; exit 2; }
command -v gpsbabel >/dev/null || { echo "gpsbabel is not installed (Debian package gpsbabel)" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TZ=UTC

# gpsbabel's points of a selection as "lat,lon,time" lines.
babel_points() {  # selection format file
  { gpsbabel "$1" -i "$2" -f "$3" -o unicsv -F - 2>/dev/null || true; } | python3 -c '
import csv, sys
rows = csv.reader(sys.stdin)
header = next(rows, None)
if header is None:
    sys.exit(0)
column = {name: i for i, name in enumerate(header)}
for row in rows:
    get = lambda name: row[column[name]] if name in column and column[name] < len(row) else ""
    # gpsbabel leaves the date out where it is 1970-01-01, as for times of day alone.
    time = ((get("Date") or "1970/01/01") + " " + get("Time")[:8]) if get("Time") else ""
    print("%s,%s,%s" % (get("Latitude"), get("Longitude"), time))
'
}

compare() {  # name what ours theirs
  python3 - "$@" <<'PY'
import sys
name, what, ours_file, theirs_file = sys.argv[1:5]
def points(path):
    result = []
    for line in open(path):
        lat, lon, time = line.rstrip("\n").split(",", 2)
        result.append((round(float(lat), 6), round(float(lon), 6), time))
    return result
ours, theirs = points(ours_file), points(theirs_file)
if len(ours) != len(theirs):
    print(f"{name}: {what}: gpsbabel reads {len(theirs)}, the import {len(ours)}")
def missing(a, b):
    rest = list(b)
    out = []
    for p in a:
        match = next((q for q in rest if abs(q[0] - p[0]) <= 1.01e-6 and abs(q[1] - p[1]) <= 1.01e-6 and q[2] == p[2]), None)
        if match is None:
            out.append(p)
        else:
            rest.remove(match)
    return out
for label, found in (("only gpsbabel reads", missing(theirs, ours)), ("only the import reads", missing(ours, theirs))):
    for p in found[:5]:
        print(f"{name}: {what} {label}: {p[0]:.6f},{p[1]:.6f} {p[2] or '(no time)'}")
    if len(found) > 5:
        print(f"{name}: {what} {label}: ... and {len(found) - 5} more")
PY
}

checked=0
disagreeing=0
while read -r file; do
  name=$(basename "$file")
  case "$name" in README*) continue ;; esac
  checked=$((checked + 1))
  ours="$scratch/ours.txt"
  if ! "$dump" "$file" > "$ours" 2> "$scratch/error.txt"; then
    extension=${name##*.}
    extension=${extension,,}
    # The format listing that extension, or named like it; OziExplorer's tracks list none.
    babel_format=$(gpsbabel -^3 | awk -F'\t' -v ext="$extension" \
      '$1 == "file" && ($4 == ext || $3 == ext) && !found {print $3; found = 1}')
    [ "$extension" = plt ] && babel_format=ozi
    if [ -n "$babel_format" ] && grep -q "no track file Corvane reads" "$scratch/error.txt"; then
      if ! "$dump" "$file" "gpsbabel:$babel_format" > "$ours" 2> "$scratch/error.txt"; then
        echo "$name: the import through gpsbabel ($babel_format) fails: $(head -c 300 "$scratch/error.txt")"
        disagreeing=$((disagreeing + 1))
        continue
      fi
    else
      if gpsbabel -t -i "${babel_format:-$extension}" -f "$file" -o unicsv -F /dev/null 2>/dev/null; then
        echo "$name: the import fails where gpsbabel reads it: $(head -c 300 "$scratch/error.txt")"
        disagreeing=$((disagreeing + 1))
      else
        echo "$name: both refuse it; the import says: $(head -c 300 "$scratch/error.txt")"
      fi
      continue
    fi
  fi
  format=$(head -n 1 "$ours" | cut -d' ' -f3)
  source="$file"
  case "$format" in
    gpx|kml|unicsv) babel_format=$format ;;
    nmea)
      # gpsbabel pairs an RMC with the GGA before it, which is the previous fix's where each RMC
      # comes first; its RMC sentences alone give one fix per time, as the import reads them.
      babel_format=nmea
      source="$scratch/rmc.nmea"
      grep -a 'RMC,' "$file" > "$source" || true
      ;;
    kmz)
      babel_format=kml
      mkdir -p "$scratch/kmz" && rm -rf "$scratch/kmz"/*
      unzip -qq -o "$file" -d "$scratch/kmz"
      source=$(find "$scratch/kmz" -iname doc.kml | head -n 1)
      [ -n "$source" ] || source=$(find "$scratch/kmz" -iname '*.kml' | sort | head -n 1)
      ;;
    gpsbabel) ;;
    *) continue ;;
  esac
  grep '^T,' "$ours" | cut -d, -f2- > "$scratch/ours_tracks.txt" || true
  grep '^L,' "$ours" | cut -d, -f2- > "$scratch/ours_landmarks.txt" || true
  # unicsv rows are whatever the selection makes of them: track points, as the import reads them.
  if [ "$babel_format" = unicsv ]; then
    babel_points -t "$babel_format" "$source" > "$scratch/babel_tracks.txt"
    : > "$scratch/babel_landmarks.txt"
  else
    { babel_points -r "$babel_format" "$source"; babel_points -t "$babel_format" "$source"; } > "$scratch/babel_tracks.txt"
    babel_points -w "$babel_format" "$source" > "$scratch/babel_landmarks.txt"
  fi
  {
    compare "$name" "track points" "$scratch/ours_tracks.txt" "$scratch/babel_tracks.txt"
    compare "$name" "landmarks" "$scratch/ours_landmarks.txt" "$scratch/babel_landmarks.txt"
  } | tee "$scratch/differences.txt"
  [ -s "$scratch/differences.txt" ] && disagreeing=$((disagreeing + 1))
done < <(find "$folder" -maxdepth 1 -type f | sort)
echo "checked $checked files: $disagreeing read differently, the others alike"
