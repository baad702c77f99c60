#!/usr/bin/env python3
"""Writes the photo fixtures whose EXIF blocks must be laid out byte by byte: each is a plain JPEG
(given on the command line) with an EXIF segment built here. Run by make_fixtures.sh.

usage: build_exif_fixtures.py BASE_JPEG OUT_FOLDER
"""

import struct
import sys
from pathlib import Path

BYTE, ASCII, SHORT, LONG, RATIONAL, UNDEFINED = 1, 2, 3, 4, 5, 7
SIZES = {BYTE: 1, ASCII: 1, SHORT: 2, LONG: 4, RATIONAL: 8, UNDEFINED: 1}
ORDER = "<"  # little-endian ("II") throughout
CAPTURE_TIME = b"2008:05:12 13:45:10\0"


def ascii(text):
    return (ASCII, text.encode() + b"\0")


def rationals(*pairs):
    return (RATIONAL, b"".join(struct.pack(ORDER + "II", n, d) for n, d in pairs))


def long_value(value):
    return (LONG, struct.pack(ORDER + "I", value))


class TiffBlock:
    """A TIFF block laid out front to back: values first, then the directory that points at
    them, so that every offset is known when it is written."""

    def __init__(self):
        self.data = bytearray(b"II*\0\0\0\0\0")

    def place(self, payload):
        if len(self.data) % 2:
            self.data += b"\0"
        at = len(self.data)
        self.data += payload
        return at

    def next_offset(self):
        return len(self.data) + len(self.data) % 2

    def directory(self, entries, next_ifd=0):
        """entries: (tag, (type, bytes)), or (tag, (type, bytes, offset)) for a value placed
        before; returns the directory's offset."""
        tables = []
        for tag, (kind, payload, *placed) in entries:
            count = len(payload) // SIZES[kind]
            if len(payload) <= 4:
                field = payload.ljust(4, b"\0")
            else:
                field = struct.pack(ORDER + "I", placed[0] if placed else self.place(payload))
            tables.append(struct.pack(ORDER + "HHI", tag, kind, count) + field)
        return self.place(struct.pack(ORDER + "H", len(tables)) + b"".join(tables) +
                          struct.pack(ORDER + "I", next_ifd))

    def finish(self, ifd0):
        self.data[4:8] = struct.pack(ORDER + "I", ifd0)
        return bytes(self.data)


def jpeg_with_exif(base, tiff):
    segment = b"Exif\0\0" + tiff
    assert len(segment) <= 65533, len(segment)
    return base[:2] + b"\xFF\xE1" + struct.pack(">H", len(segment) + 2) + segment + base[2:]


def ifd0_entries(make, model, exif_at, gps_at=None):
    entries = [(0x010F, ascii(make)), (0x0110, ascii(model)), (0x0131, ascii("fixture")),
               (0x8769, long_value(exif_at))]
    if gps_at is not None:
        entries.append((0x8825, long_value(gps_at)))
    return entries


def plain_photo(extra_exif=(), gps_entries=None, ifd1_at=0):
    block = TiffBlock()
    exif = block.directory([(0x9003, (ASCII, CAPTURE_TIME))] + list(extra_exif))
    gps = block.directory(gps_entries) if gps_entries is not None else None
    ifd0 = block.directory(ifd0_entries("TestMaker", "TM-9", exif, gps), next_ifd=ifd1_at)
    return block.finish(ifd0)


def sanyo_maker_note(block):
    """A maker note whose entries point to their values by offsets from the TIFF header, as this
    maker's do: whoever moves the maker note must know to mend them."""
    at = block.next_offset()
    header = b"SANYO\0\x01\0"
    version, camera = b"Fixture firmware 1.02\0", b"CAMERA-ID-0042\0"
    strings_at = at + len(header) + 2 + 2 * 12 + 4
    table = struct.pack(ORDER + "H", 2)
    table += struct.pack(ORDER + "HHII", 0x0207, ASCII, len(version), strings_at)
    table += struct.pack(ORDER + "HHII", 0x0209, ASCII, len(camera), strings_at + len(version))
    table += struct.pack(ORDER + "I", 0)
    return at, header + table + version + camera


def maker_note_photo():
    block = TiffBlock()
    planned_at, note = sanyo_maker_note(block)
    assert block.place(note) == planned_at
    exif = block.directory([(0x9003, (ASCII, CAPTURE_TIME)),
                            (0x927C, (UNDEFINED, note, planned_at))])
    ifd0 = block.directory(ifd0_entries("SANYO Electric Co.,Ltd.", "VPC-FIXTURE", exif))
    return block.finish(ifd0)


def user_comment(size):
    return (0x9286, (UNDEFINED, b"ASCII\0\0\0" + (b"comment " * size)[:size - 8]))


def position_tags(ref_count):
    ref = lambda letter: (ASCII, letter.encode() + b"\0" * (ref_count - 1))
    return [(0x0000, (BYTE, b"\x02\x03\x00\x00")), (0x0001, ref("S")),
            (0x0002, rationals((10, 1), (30, 1), (0, 1))), (0x0003, ref("W")),
            (0x0004, rationals((20, 1), (15, 1), (0, 1)))]


def main():
    base = Path(sys.argv[1]).read_bytes()
    out = Path(sys.argv[2])
    photos = {
        "maker_note_absolute.jpg": maker_note_photo(),
        # A 38,400-byte UserComment: the block nears 64 KB but still takes the GPS tags.
        "big_comment.jpg": plain_photo([user_comment(38400)]),
        # A block so close to 64 KB that the GPS directory no longer fits beside it.
        "full_block.jpg": plain_photo([user_comment(65300)]),
        # IFD0's next directory lies far past the end of the block.
        "bad_ifd_offset.jpg": plain_photo(ifd1_at=0x00FFFF00),
        # Every position tag in place, the references with count 1, and an altitude to keep.
        "gps_count1_refs.jpg": plain_photo(
            gps_entries=position_tags(1) + [(0x0006, rationals((1235, 10)))]),
        # A GPS directory without the version and the references: it cannot take them in place.
        "gps_partial.jpg": plain_photo(gps_entries=[
            (0x0002, rationals((1, 1), (2, 1), (3, 1))), (0x0004, rationals((4, 1), (5, 1), (6, 1))),
            (0x0006, rationals((1235, 10)))]),
    }
    for name, tiff in photos.items():
        (out / name).write_bytes(jpeg_with_exif(base, tiff))


if __name__ == "__main__":
    main()
