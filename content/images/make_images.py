#!/usr/bin/env python3
"""Draws the UI images the content names (PNG, RGBA), with Python's standard library only.

- Ping{VeryGood,Good,Medium,Bad}.png: four signal bars, as many lit as the ping is good.
- Regime{Race,Drift}Icon.png: a chequered flag; a car's drift line (a sweeping arc of tyre marks).
- <Preset>Icon.png for every track preset: the track's route drawn from its track file.

Run from anywhere: python3 content/images/make_images.py (it writes next to itself).
"""

import json
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.dirname(HERE)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[(0, 0, 0, 0)] * size for _ in range(size)]

    def blend(self, x, y, color, coverage=1.0):
        if not (0 <= x < self.size and 0 <= y < self.size) or coverage <= 0.0:
            return
        r, g, b, a = color
        a = a * min(1.0, coverage)
        br, bg, bb, ba = self.px[y][x]
        out_a = a + ba * (1.0 - a)
        if out_a <= 0.0:
            return
        mix = lambda c, d: (c * a + d * ba * (1.0 - a)) / out_a
        self.px[y][x] = (mix(r, br), mix(g, bg), mix(b, bb), out_a)

    def rect(self, x0, y0, x1, y1, color):
        for y in range(int(y0), int(math.ceil(y1))):
            for x in range(int(x0), int(math.ceil(x1))):
                self.blend(x, y, color)

    def rounded(self, x0, y0, x1, y1, radius, color):
        """A filled rounded rectangle with smoothed corners."""
        for y in range(int(y0), int(math.ceil(y1))):
            for x in range(int(x0), int(math.ceil(x1))):
                cx = min(max(x + 0.5, x0 + radius), x1 - radius)
                cy = min(max(y + 0.5, y0 + radius), y1 - radius)
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                self.blend(x, y, color, radius - d + 0.5)

    def disc(self, cx, cy, radius, color):
        for y in range(int(cy - radius - 1), int(cy + radius + 2)):
            for x in range(int(cx - radius - 1), int(cx + radius + 2)):
                self.blend(x, y, color, radius - math.hypot(x + 0.5 - cx, y + 0.5 - cy) + 0.5)

    def line(self, points, width, color, closed=False):
        """A thick polyline, drawn as discs along it (so corners stay round)."""
        pts = list(points) + ([points[0]] if closed else [])
        for (ax, ay), (bx, by) in zip(pts, pts[1:]):
            steps = max(1, int(math.hypot(bx - ax, by - ay) * 2))
            for i in range(steps + 1):
                t = i / steps
                self.disc(ax + (bx - ax) * t, ay + (by - ay) * t, width / 2.0, color)

    def save(self, name):
        rows = b""
        for row in self.px:
            rows += b"\0" + bytes(
                v for (r, g, b, a) in row for v in (round(r * 255), round(g * 255), round(b * 255), round(a * 255)))
        chunk = lambda kind, data: (struct.pack(">I", len(data)) + kind + data +
                                    struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
        png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.size, self.size, 8, 6, 0, 0, 0)) +
               chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(png)


PANEL = (0.10, 0.11, 0.15, 0.92)
WHITE = (0.94, 0.95, 0.97, 1.0)
ORANGE = (0.96, 0.55, 0.12, 1.0)


def ping(name, lit, color):
    c = Canvas(64)
    for i in range(4):
        height = 14 + i * 12
        x0 = 6 + i * 14
        shade = color if i < lit else (0.45, 0.47, 0.52, 0.55)
        c.rounded(x0, 58 - height, x0 + 10, 58, 2.5, shade)
    c.save(name)


def race_icon():
    c = Canvas(96)
    c.rounded(2, 2, 94, 94, 14, PANEL)
    c.rect(20, 16, 25, 84, WHITE)  # the pole
    cell = 10
    for row in range(4):
        for col in range(5):
            dark = (row + col) % 2 == 1
            c.rect(25 + col * cell, 18 + row * cell, 25 + (col + 1) * cell, 18 + (row + 1) * cell,
                   (0.12, 0.12, 0.14, 1.0) if dark else WHITE)
    c.save("RegimeRaceIcon.png")


def drift_icon():
    c = Canvas(96)
    c.rounded(2, 2, 94, 94, 14, PANEL)
    # Two tyre marks sweeping round a corner, and the car's nose at their end.
    for offset in (-7, 7):
        arc = [(48 + (28 + offset) * math.cos(a), 52 + (28 + offset) * math.sin(a))
               for a in [math.radians(d) for d in range(200, 341, 4)]]
        c.line(arc, 4.5, (0.85, 0.86, 0.9, 0.85))
    c.disc(48 + 28 * math.cos(math.radians(345)), 52 + 28 * math.sin(math.radians(345)), 9, ORANGE)
    c.save("RegimeDriftIcon.png")


def track_icon(name, track_file, accent):
    with open(track_file) as f:
        track = json.load(f)
    route = track["waypoints"]
    xs = [p[0] for p in route]
    zs = [p[1] for p in route]
    span = max(max(xs) - min(xs), max(zs) - min(zs)) or 1.0
    scale = 66.0 / span
    cx = (max(xs) + min(xs)) / 2.0
    cz = (max(zs) + min(zs)) / 2.0
    # +z up on the icon, as in the track preview.
    pts = [(48 + (x - cx) * scale, 48 - (z - cz) * scale) for x, z in route]
    c = Canvas(96)
    c.rounded(2, 2, 94, 94, 14, PANEL)
    c.line(pts, 7, (0.30, 0.32, 0.38, 1.0), closed=True)
    c.line(pts, 3.5, WHITE, closed=True)
    c.disc(pts[0][0], pts[0][1], 5, accent)  # the finish line
    c.save(name)


def main():
    ping("PingVeryGood.png", 4, (0.30, 0.85, 0.40, 1.0))
    ping("PingGood.png", 3, (0.62, 0.85, 0.30, 1.0))
    ping("PingMedium.png", 2, (0.96, 0.70, 0.15, 1.0))
    ping("PingBad.png", 1, (0.90, 0.28, 0.25, 1.0))
    race_icon()
    drift_icon()
    presets = os.path.join(CONTENT, "trackpresets")
    for file in sorted(os.listdir(presets)):
        with open(os.path.join(presets, file)) as f:
            preset = json.load(f)
        icon = os.path.basename(preset["m_TrackIcon"])
        track_icon(icon, os.path.join(CONTENT, "tracks", preset["m_SceneName"] + ".json"), ORANGE)


if __name__ == "__main__":
    main()
