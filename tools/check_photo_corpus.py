#!/usr/bin/env python3
"""Geotags a copy of a folder of photos with corvane-cli and looks for damage from outside.

usage: check_photo_corpus.py CORVANE_CLI PHOTO_FOLDER [--keep DIR] [--verbose]

The photos are copied to a scratch folder first (the given folder is never written); a log with a
fix at each photo's capture time is made so that every photo with a usable time gets tagged. Then,
for each photo, compared with its original:
  - a photo that was not tagged must be byte for byte the same;
  - a tagged photo must keep every byte outside its EXIF segment, everything `exiftool -a -G1`
    shows outside the GPS group, exiftool's and exiv2's warnings (no new one, -validate included)
    and, when the exiv2 program is installed, everything `exiv2 -pa` shows outside the GPS tags;
    and exiftool must read back the position written.
Prints one line per damaged photo, then a summary of the outcomes. Exits 1 when a photo was
damaged. Needs exiftool; exiv2 (the program) is used when present. Not part of the test suite.
"""

import argparse
import hashlib
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

OUTCOMES = [
    "mapped", "no EXIF", "no capture time", "outside 60 minutes", "fix already holds a photo",
    "already recorded", "refused", "read failed", "write failed", "not a regular file",
]
# Tags that describe the file rather than its content, or that the GPS tags feed.
IGNORED_GROUPS = ("System:", "ExifTool:", "GPS:")
IGNORED_COMPOSITES = ("Composite:GPS",)
# exiv2 -pa keys the writer may change.
EXIV2_WRITTEN = re.compile(r"^Exif\.(GPSInfo\.GPS(VersionID|Latitude|LatitudeRef|Longitude|"
                           r"LongitudeRef)|Image\.GPSTag) ")


def run(command):
    return subprocess.run(command, capture_output=True, text=True, errors="replace")


# exiftool gives where each multi-picture image starts in the file: a longer EXIF segment before
# the index moves index and images alike, so the images themselves are compared instead.
PICTURE_START = re.compile(r"^-(MPImage\d+):MPImageStart=")


def exiftool_tags(photo):
    """`exiftool -a -G1 -s` as sorted lines, without the groups the writer may change, and the
    bytes of every multi-picture image."""
    lines = run(["exiftool", "-args", "-a", "-G1", "-s", "-u", str(photo)]).stdout.splitlines()
    tags = []
    for line in lines:
        if line[1:].startswith(IGNORED_GROUPS + IGNORED_COMPOSITES):
            continue
        start = PICTURE_START.match(line)
        if start:
            image = subprocess.run(["exiftool", "-b", "-" + start.group(1), str(photo)],
                                   capture_output=True).stdout
            line = f"-{start.group(1)}: {hashlib.sha256(image).hexdigest()}"
        tags.append(line)
    return sorted(tags)


def exiftool_warnings(photo):
    """Every warning exiftool has about the photo, -validate's included (not their count)."""
    out = run(["exiftool", "-validate", "-warning", "-error", "-a", "-s", "-s", "-s", str(photo)])
    return sorted(set(line for line in out.stdout.splitlines()
                      if not re.fullmatch(r"\d+ Warnings?( \(\d+ minor\))?|OK", line)))


def exiv2_reading(photo):
    """What `exiv2 -pa` shows outside the written tags, and what it complains of."""
    out = run(["exiv2", "-pa", str(photo)])
    tags = sorted(line for line in out.stdout.splitlines() if not EXIV2_WRITTEN.match(line))
    return tags, sorted(set(line.replace(str(photo), "PHOTO") for line in out.stderr.splitlines()))


def without_exif_segment(data):
    """The file's bytes without its first EXIF APP1 segment (header segments walked by length)."""
    at = 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        marker = data[at + 1]
        if marker == 0xFF:
            at += 1
            continue
        if marker == 0xDA:
            break
        end = at + 2 + int.from_bytes(data[at + 2:at + 4], "big")
        if marker == 0xE1 and data[at + 4:at + 10] == b"Exif\0\0":
            return data[:at] + data[end:]
        at = end
    return data


def capture_times(folder):
    out = run(["exiftool", "-j", "-ExifIFD:DateTimeOriginal", "-d", "%Y/%m/%d %H:%M:%S",
               str(folder)]).stdout
    times = {}
    for item in json.loads(out or "[]"):
        value = item.get("DateTimeOriginal")
        if isinstance(value, str) and re.fullmatch(r"\d{4}/\d\d/\d\d \d\d:\d\d:\d\d", value):
            times[Path(item["SourceFile"]).name] = value
    return times


def make_log(times, log):
    """One fix per capture time, in both hemispheres, and the position each photo should get."""
    expected = {}
    lines = {}
    for index, (name, time) in enumerate(sorted(times.items(), key=lambda item: item[1])):
        if time in lines:
            expected[name] = expected[lines[time][0]]
            continue
        lat, lon = 10 + index * 0.0137, 100 + index * 0.0173
        ns, ew = ("S" if index % 2 else "N"), ("W" if index % 3 == 0 else "E")
        expected[name] = (lat, ns, lon, ew)
        lines[time] = (name, f"{time},{lon:.6f},{ew},{lat:.6f},{ns},10,0,1,1,,,")
    log.write_text("".join(line + "\r\n" for _, line in sorted(lines.values(), key=lambda v: v[1])))
    return expected


def outcomes(cli_output, folder):
    result = {}
    for line in cli_output.splitlines():
        prefix = str(folder) + "/"
        if not line.startswith(prefix):
            continue
        rest = line[len(prefix):]
        for word in OUTCOMES:
            marker = ": " + word
            at = rest.find(marker)
            tail = rest[at + len(marker):] if at >= 0 else None
            if at >= 0 and (tail == "" or tail.startswith((",", " ("))):
                result[rest[:at]] = (word, line)
                break
    return result


def position_problem(photo, expected):
    out = run(["exiftool", "-j", "-n", "-GPS:GPSLatitude", "-GPS:GPSLatitudeRef",
               "-GPS:GPSLongitude", "-GPS:GPSLongitudeRef", str(photo)]).stdout
    tags = json.loads(out)[0]
    lat, ns, lon, ew = expected
    got = (tags.get("GPSLatitude"), tags.get("GPSLatitudeRef"), tags.get("GPSLongitude"),
           tags.get("GPSLongitudeRef"))
    if (not isinstance(got[0], (int, float)) or not isinstance(got[2], (int, float))
            or abs(got[0] - lat) > 1e-5 or abs(got[2] - lon) > 1e-5 or got[1] != ns
            or got[3] != ew):
        return f"GPS position reads {got}, written {expected}"
    return None


def damage(original, tagged, mapped, expected, have_exiv2):
    before, after = original.read_bytes(), tagged.read_bytes()
    if not mapped:
        return [] if before == after else ["changed although not tagged"]
    problems = []
    if without_exif_segment(before) != without_exif_segment(after):
        problems.append("bytes outside the EXIF segment changed")
    old_tags, new_tags = exiftool_tags(original), exiftool_tags(tagged)
    if old_tags != new_tags:
        changed = sorted(set(old_tags) ^ set(new_tags))
        problems.append("exiftool tags changed: " + "; ".join(changed[:6]))
    new_warnings = sorted(set(exiftool_warnings(tagged)) - set(exiftool_warnings(original)))
    if new_warnings:
        problems.append("new exiftool warnings: " + "; ".join(new_warnings))
    if have_exiv2:
        (old_exiv2, old_complaints), (new_exiv2, new_complaints) = (exiv2_reading(original),
                                                                      exiv2_reading(tagged))
        if old_exiv2 != new_exiv2:
            changed = sorted(set(old_exiv2) ^ set(new_exiv2))
            problems.append("exiv2 tags changed: " + "; ".join(changed[:6]))
        fresh = sorted(set(new_complaints) - set(old_complaints))
        if fresh:
            problems.append("new exiv2 complaints: " + "; ".join(fresh))
    if expected is None:
        problems.append("tagged without a usable capture time")
    else:
        problem = position_problem(tagged, expected)
        if problem:
            problems.append(problem)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("cli")
    parser.add_argument("folder", type=Path)
    parser.add_argument("--keep", type=Path, help="work in this (new) folder and keep it")
    parser.add_argument("--verbose", action="store_true", help="print every photo's outcome line")
    args = parser.parse_args()

    source = args.folder.resolve()
    work = args.keep.resolve() if args.keep else Path(tempfile.mkdtemp(prefix="corpus-check-"))
    photos = work / "photos"
    shutil.copytree(source, photos, symlinks=True)
    log = work / "log.nav"
    expected = make_log(capture_times(photos), log)
    have_exiv2 = shutil.which("exiv2") is not None

    cli = run([args.cli, "geotag", str(log), str(photos)])
    results = outcomes(cli.stdout, photos)
    if cli.stderr.strip():
        print("corvane-cli wrote to stderr:\n" + cli.stderr.rstrip())

    counts = {}
    damaged = 0
    for original in sorted(path for path in source.iterdir() if path.is_file()):
        word, line = results.get(original.name, ("no outcome", original.name + ": no outcome"))
        counts[word] = counts.get(word, 0) + 1
        if args.verbose:
            print(line)
        problems = damage(original, photos / original.name, word == "mapped",
                          expected.get(original.name), have_exiv2)
        if problems:
            damaged += 1
            print(f"{original.name}: DAMAGED ({word}): " + " | ".join(problems))
    summary = ", ".join(f"{counts[word]} {word}" for word in OUTCOMES + ["no outcome"]
                        if word in counts)
    print(f"{sum(counts.values())} photos: {summary}; {damaged} damaged"
          + ("" if have_exiv2 else " (exiv2 program not installed: its check skipped)"))
    if args.keep is None:
        shutil.rmtree(work)
    return 1 if damaged else 0


if __name__ == "__main__":
    sys.exit(main())
