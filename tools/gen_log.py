#!/usr/bin/env python3
"""Writes a repeatable, lifelike track log in the NAV form, for benchmarks, screenshots and checks.

usage: gen_log.py N OUT [--unicsv CSV] [--gpx GPX] [--seed S] [--start "YYYY/MM/DD HH:MM:SS"]
                        [--origin LAT,LON]

OUT ('-' for standard output) receives N fixes, CR LF line ends, no header, twelve fields:
  time, |longitude|, E/W, |latitude|, N/S, altitude (m), speed (km/h, one decimal),
  kind (1 walking, 2 driving, -1 landmark), journey, path, file name, reserved.
Fixes are one second apart within a journey (UTC); journeys run for 1,500 to 5,000 fixes with
pauses of 2 to 40 minutes between them, and wander within about 20 km of the origin.

--unicsv CSV writes the same fixes in gpsbabel's unicsv form (signed degrees, speed in km/h with
its unit, times read as local time by gpsbabel: run it with TZ=UTC); --gpx GPX writes them as a
GPX 1.1 track, one segment per journey.
"""
import argparse
import calendar
import math
import random
import sys
import time

METRES_PER_DEGREE = 111_320.0


def magnitude_text(value):
    text = f"{abs(value):.6f}".rstrip("0").rstrip(".")
    return text or "0"


class Walker:
    """A traveller who walks or drives, stops now and then and turns back towards home."""

    def __init__(self, rng, origin):
        self.rng = rng
        self.home = origin
        self.lat = origin[0] + rng.uniform(-0.04, 0.04)
        self.lon = origin[1] + rng.uniform(-0.04, 0.04)
        self.alt = 35.0

    def start_journey(self):
        self.driving = self.rng.random() < 0.55
        self.heading = self.rng.uniform(0.0, 2.0 * math.pi)
        self.speed = 0.0
        self.cruise = self.rng.choice((30, 50, 80)) if self.driving else self.rng.uniform(3.0, 6.0)
        self.pause = 0

    def step(self):
        rng = self.rng
        wobble = 0.04 if self.driving else 0.2
        self.heading += rng.gauss(0.0, wobble)
        if self.pause == 0 and rng.random() < (1 / 600 if self.driving else 1 / 1000):
            self.pause = rng.randint(8, 80)
        goal = 0.0 if self.pause else self.cruise
        self.speed = max(0.0, self.speed + (goal - self.speed) * 0.1 + rng.gauss(0.0, 0.3))
        if self.pause:
            self.pause -= 1
            if self.speed < 1.0:
                self.speed = 0.0
        north = self.home[0] - self.lat
        east = (self.home[1] - self.lon) * math.cos(math.radians(self.lat))
        if math.hypot(north, east) > 0.18:
            self.heading = math.atan2(east, north) + rng.gauss(0.0, 0.25)
        metres = self.speed / 3.6
        self.lat += metres * math.cos(self.heading) / METRES_PER_DEGREE
        self.lon += metres * math.sin(self.heading) / (
            METRES_PER_DEGREE * math.cos(math.radians(self.lat)))
        if self.speed > 0:
            self.alt += (35.0 - self.alt) * 0.002 + rng.gauss(0.0, 0.5)

    def reading(self):
        """What a receiver reports: the position with a few metres of noise."""
        rng = self.rng
        lat = self.lat + rng.gauss(0.0, 2.5) / METRES_PER_DEGREE
        lon = self.lon + rng.gauss(0.0, 2.5) / (METRES_PER_DEGREE * math.cos(math.radians(lat)))
        speed = 0.0 if self.speed == 0.0 else max(0.0, self.speed + rng.gauss(0.0, 0.3))
        return lat, lon, int(round(self.alt + rng.gauss(0.0, 1.2))), speed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("n", type=int)
    parser.add_argument("out")
    parser.add_argument("--unicsv")
    parser.add_argument("--gpx")
    parser.add_argument("--seed", type=int, default=20080315)
    parser.add_argument("--start", default="2008/03/15 00:30:00")
    parser.add_argument("--origin", default="22.5,113.9")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    walker = Walker(rng, tuple(float(part) for part in args.origin.split(",")))
    clock = calendar.timegm(time.strptime(args.start, "%Y/%m/%d %H:%M:%S"))
    nav = sys.stdout if args.out == "-" else open(args.out, "w", newline="", buffering=1 << 20)
    csv = open(args.unicsv, "w", newline="", buffering=1 << 20) if args.unicsv else None
    gpx = open(args.gpx, "w", newline="", buffering=1 << 20) if args.gpx else None
    if csv:
        csv.write("date,time,lat,lon,alt,speed\n")
    if gpx:
        gpx.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                  '<gpx version="1.1" creator="gen_log.py" '
                  'xmlns="http://www.topografix.com/GPX/1/1">\n<trk>\n')

    written = 0
    journey = 0
    while written < args.n:
        journey += 1
        walker.start_journey()
        kind = 2 if walker.driving else 1
        if gpx:
            gpx.write("<trkseg>\n")
        for _ in range(min(rng.randint(1500, 5000), args.n - written)):
            walker.step()
            lat, lon, alt, speed = walker.reading()
            stamp = time.gmtime(clock)
            day, moment = time.strftime("%Y/%m/%d", stamp), time.strftime("%H:%M:%S", stamp)
            lat_text, lon_text, speed_text = magnitude_text(lat), magnitude_text(lon), f"{speed:.1f}"
            fix_kind = -1 if rng.random() < 1 / 3500 else kind
            nav.write(f"{day} {moment},{lon_text},{'E' if lon >= 0 else 'W'},{lat_text},"
                      f"{'N' if lat >= 0 else 'S'},{alt},{speed_text},{fix_kind},{journey},,,\r\n")
            signed_lat = ("-" if lat < 0 else "") + lat_text
            signed_lon = ("-" if lon < 0 else "") + lon_text
            if csv:
                csv.write(f"{day},{moment},{signed_lat},{signed_lon},{alt},{speed_text}kmh\n")
            if gpx:
                gpx.write(f'<trkpt lat="{signed_lat}" lon="{signed_lon}"><ele>{alt}</ele>'
                          f"<time>{time.strftime('%Y-%m-%dT%H:%M:%SZ', stamp)}</time></trkpt>\n")
            clock += 1
            written += 1
        if gpx:
            gpx.write("</trkseg>\n")
        clock += rng.randint(120, 2400)
    for stream in (nav, csv, gpx):
        if stream is gpx and gpx:
            gpx.write("</trk>\n</gpx>\n")
        if stream and stream is not sys.stdout:
            stream.close()


if __name__ == "__main__":
    main()
