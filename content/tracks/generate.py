#!/usr/bin/env python3
"""Generates the shipped track files from centre-line descriptions.

Each layout is a turtle path of straights and arcs. Two of its straights are marked "fit": their
lengths are solved so the loop closes exactly. From the centre line the script derives every
other part, so the parts agree with each other:
  - waypoints on the centre line (denser in corners), starting on the finish line;
  - the road edges at +-halfWidth and the walls at +-(halfWidth + runoff);
  - the start grid behind the finish line, two staggered columns;
  - ground areas (road between its edges, grass on the infield, gravel in the run-off beside
    the walls), speed-limit zones before chosen
    corners, tagged objects placed beside the road.

Usage: generate.py [--out DIR] [--preview]   (writes <SceneName>.json, and a PNG with --preview)
Headings are yaw degrees: 0 faces +z, 90 faces +x; a positive arc turns right.
"""
import argparse
import json
import math
import os
import re
import struct
import zlib

RESET_DRIFT_TAG = "ResetDriftCollision"
RESET_CAR_TAG = "ResetCarTrigger"


def direction(heading):
    r = math.radians(heading)
    return (math.sin(r), math.cos(r))


def right_of(heading):
    r = math.radians(heading)
    return (math.cos(r), -math.sin(r))


def trace(segments, lengths, step=0.5):
    """Walks the path; returns samples (x, z, heading, segment index) every `step` metres."""
    x, z, h = 0.0, 0.0, 0.0
    out = [(x, z, h, 0)]
    for index, seg in enumerate(segments):
        if seg[0] == "S":
            length = lengths[index]
            n = max(1, int(math.ceil(length / step)))
            dx, dz = direction(h)
            for k in range(1, n + 1):
                t = length * k / n
                out.append((x + dx * t, z + dz * t, h, index))
            x, z = x + dx * length, z + dz * length
        else:
            _, radius, angle = seg
            length = abs(math.radians(angle)) * radius
            n = max(1, int(math.ceil(length / step)))
            for _k in range(n):
                # Midpoint rule on the heading keeps the arc exact to second order.
                ds = length / n
                dh = angle / n
                dx, dz = direction(h + dh / 2)
                x, z, h = x + dx * ds, z + dz * ds, h + dh
                out.append((x, z, h, index))
    return out


def solve_closure(segments):
    """Adds to the two "fit" straights whatever closes the loop; returns all lengths."""
    lengths = [seg[1] if seg[0] == "S" else 0.0 for seg in segments]
    fits = [i for i, s in enumerate(segments) if s[0] == "S" and len(s) > 2 and s[2] == "fit"]
    assert len(fits) == 2, "mark exactly two straights as fit"
    total_turn = sum(s[2] for s in segments if s[0] == "A")
    assert abs(total_turn - 360) < 1e-6, f"turns sum to {total_turn}, not 360"
    end = trace(segments, lengths)[-1]
    headings = []
    for i in fits:
        h = sum(s[2] for s in segments[:i] if s[0] == "A")
        headings.append(direction(h))
    (ax, az), (bx, bz) = headings
    det = ax * bz - az * bx
    ex, ez = -end[0], -end[1]
    u = (ex * bz - ez * bx) / det
    v = (ax * ez - az * ex) / det
    lengths[fits[0]] += u
    lengths[fits[1]] += v
    print("  fitted straights:", ", ".join(f"{lengths[i]:.1f} m" for i in fits))
    for i in fits:
        assert lengths[i] > 20, f"fit straight {i} came out {lengths[i]:.1f} m; adjust the layout"
    return lengths


def offset(samples, d):
    out = []
    for x, z, h, _ in samples:
        rx, rz = right_of(h)
        out.append((x + rx * d, z + rz * d))
    return out


def area(poly):
    s = 0.0
    for i in range(len(poly)):
        x1, z1 = poly[i]
        x2, z2 = poly[(i + 1) % len(poly)]
        s += x1 * z2 - x2 * z1
    return s / 2


def decimate(points, every):
    return points[::every]


def rect(cx, cz, heading, length, width):
    fx, fz = direction(heading)
    rx, rz = right_of(heading)
    hl, hw = length / 2, width / 2
    return [(cx + fx * hl + rx * hw, cz + fz * hl + rz * hw), (cx + fx * hl - rx * hw, cz + fz * hl - rz * hw),
            (cx - fx * hl - rx * hw, cz - fz * hl - rz * hw), (cx - fx * hl + rx * hw, cz - fz * hl + rz * hw)]


def at_distance(samples, dist, step=0.5):
    i = int(round(dist / step)) % (len(samples) - 1)
    return samples[i]


def build(layout):
    segments = layout["segments"]
    lengths = solve_closure(segments)
    step = 0.5
    samples = trace(segments, lengths, step)
    samples = samples[:-1]  # the last sample is the first again
    n = len(samples)
    total = n * step

    # Start the loop on the finish line.
    start = int(round(layout["finishAt"] / step))
    samples = samples[start:] + samples[:start]
    seg_start = {}
    for i, s in enumerate(samples):
        seg_start.setdefault(s[3], i * step)

    hw, wall = layout["halfWidth"], layout["halfWidth"] + layout["runoff"]

    # Waypoints: straights every <= 25 m, corners every <= 8 m or 8 degrees.
    waypoints = []
    last = None
    for i, (x, z, h, si) in enumerate(samples):
        seg = segments[si]
        spacing = 25.0 if seg[0] == "S" else min(8.0, math.radians(8) * seg[1])
        d = i * step
        boundary = i > 0 and samples[i - 1][3] != si
        if last is None or d - last >= spacing - 1e-6 or boundary:
            waypoints.append((x, z))
            last = d

    left, right = offset(samples, -wall), offset(samples, wall)
    outer, inner = (left, right) if abs(area(left)) > abs(area(right)) else (right, left)
    road_left, road_right = offset(samples, -hw), offset(samples, hw)
    road_outer, road_inner = (road_left, road_right) if abs(area(road_left)) > abs(area(road_right)) else (road_right, road_left)

    fx, fz, fh, _ = samples[0]
    rx, rz = right_of(fh)
    dx, dz = direction(fh)
    finish = {"from": [fx - rx * (hw - 0.5), fz - rz * (hw - 0.5)], "to": [fx + rx * (hw - 0.5), fz + rz * (hw - 0.5)]}

    grid = []
    lateral = min(3.0, hw - 2.0)
    for i in range(layout.get("gridSize", 8)):
        back = 7.0 + (i // 2) * 8.0 + (i % 2) * 4.0
        side = -lateral if i % 2 == 0 else lateral
        gx, gz, gh, _ = at_distance(samples, total - back)
        grx, grz = right_of(gh)
        grid.append({"position": [gx + grx * side, gz + grz * side], "heading": gh % 360})

    zones = []
    for z in layout.get("limits", []):
        d_end = seg_start[z["before"]]
        d0 = d_end - z["length"]
        cx, cz, ch, _ = at_distance(samples, d0 + z["length"] / 2)
        zones.append({"name": z["name"], "polygon": rect(cx, cz, ch, z["length"], 2 * wall - 1),
                      "limit": z["limit"], "brake": z["brake"]})

    objects = []
    for o in layout.get("objects", []):
        d = seg_start[o["segment"]] + o.get("along", 0.0)
        cx, cz, ch, _ = at_distance(samples, d)
        orx, orz = right_of(ch)
        side = o["side"] * (hw + o.get("gap", 1.5) + o["size"][1] / 2)
        objects.append({"name": o["name"], "tag": o["tag"], "trigger": o["trigger"],
                        "polygon": rect(cx + orx * side, cz + orz * side, ch, o["size"][0], o["size"][1])})

    every = 4  # border and ground points every 2 m along the centre line
    track = {
        "sceneName": layout["name"],
        "routeTolerance": wall + 1.0,
        "startSlot": {"length": 5.0, "width": 2.4},
        "borders": [
            {"name": "outer wall", "role": "outer", "closed": True, "points": decimate(outer, every)},
            {"name": "inner wall", "role": "inner", "closed": True, "points": decimate(inner, every)},
        ],
        "waypoints": waypoints,
        "startPositions": grid,
        "finishLine": finish,
        "speedLimitZones": zones,
        "objects": objects,
        "ground": {"defaultLayer": "Gravel", "areas": [
            {"name": "road", "layer": "Road", "polygon": decimate(road_outer, every)},
            {"name": "infield", "layer": "Grass", "polygon": decimate(road_inner, every)},
        ]},
    }
    return track, total, samples, wall


def rounded(value):
    if isinstance(value, float):
        return round(value, 2)
    if isinstance(value, (list, tuple)):
        return [rounded(v) for v in value]
    if isinstance(value, dict):
        return {k: rounded(v) for k, v in value.items()}
    return value


def write_png(path, track, size=900):
    pts = [p for b in track["borders"] for p in b["points"]]
    minx, maxx = min(p[0] for p in pts), max(p[0] for p in pts)
    minz, maxz = min(p[1] for p in pts), max(p[1] for p in pts)
    scale = (size - 20) / max(maxx - minx, maxz - minz)
    img = [[(255, 255, 255)] * size for _ in range(size)]

    def plot(x, z, c):
        px = int(10 + (x - minx) * scale)
        pz = int(size - 10 - (z - minz) * scale)
        if 0 <= px < size and 0 <= pz < size:
            img[pz][px] = c

    def line(poly, c, closed=True):
        m = len(poly) if closed else len(poly) - 1
        for i in range(m):
            (x1, z1), (x2, z2) = poly[i], poly[(i + 1) % len(poly)]
            steps = int(max(abs(x2 - x1), abs(z2 - z1)) * scale) + 1
            for k in range(steps + 1):
                t = k / steps
                plot(x1 + (x2 - x1) * t, z1 + (z2 - z1) * t, c)

    line(track["ground"]["areas"][0]["polygon"], (150, 150, 150))
    line(track["ground"]["areas"][1]["polygon"], (150, 150, 150))
    for b in track["borders"]:
        line(b["points"], (0, 0, 0))
    line(track["waypoints"], (0, 120, 255))
    for z in track["speedLimitZones"]:
        line(z["polygon"], (255, 140, 0))
    for o in track["objects"]:
        line(o["polygon"], (200, 0, 200))
    for s in track["startPositions"]:
        line(rect(s["position"][0], s["position"][1], s["heading"], 5, 2.4), (0, 160, 0))
    line([track["finishLine"]["from"], track["finishLine"]["to"]], (255, 0, 0), closed=False)
    raw = b"".join(b"\x00" + bytes(c for px in row for c in px) for row in img)
    chunk = lambda t, d: struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# A fast seaside circuit: long straights, sweepers and one slow corner at the harbour.
COASTLINE = {
    "name": "CoastlineCircuit", "halfWidth": 7.0, "runoff": 5.0, "finishAt": 150.0,
    "segments": [
        ("S", 500, "fit"), ("A", 90, 90), ("S", 180, "fit"), ("A", 140, 45), ("A", 60, -30),
        ("S", 120), ("A", 70, 75), ("S", 500), ("A", 30, 100), ("S", 250), ("A", 120, -40),
        ("A", 80, 70), ("S", 320), ("A", 50, 50),
    ],
    "limits": [{"name": "harbour braking", "before": 8, "length": 60, "limit": 80, "brake": True}],
    "objects": [
        {"name": "harbour gravel trap", "tag": RESET_CAR_TAG, "trigger": True, "segment": 8, "along": 20,
         "side": -1, "size": [40, 3.0], "gap": 1.0},
    ],
}

# A technical valley circuit: three hairpins linked by short straights and esses.
HAIRPIN = {
    "name": "HairpinValley", "halfWidth": 6.0, "runoff": 4.0, "finishAt": 120.0,
    "segments": [
        ("S", 220, "fit"), ("A", 16, 180), ("S", 110), ("A", 16, -180), ("S", 110),
        ("A", 16, 180), ("S", 80), ("A", 40, -30), ("A", 40, 30), ("S", 100), ("A", 28, 90),
        ("S", 40, "fit"), ("A", 28, 90),
    ],
    "limits": [
        {"name": "first hairpin", "before": 1, "length": 40, "limit": 55, "brake": True},
        {"name": "second hairpin", "before": 3, "length": 35, "limit": 55, "brake": True},
        {"name": "third hairpin", "before": 5, "length": 35, "limit": 55, "brake": True},
    ],
    "objects": [
        {"name": "hairpin tyre stack", "tag": RESET_DRIFT_TAG, "trigger": False, "segment": 1, "along": 25,
         "side": 1, "size": [2.0, 2.0], "gap": 1.0},
    ],
}

# An open drift course of long sweeping corners, with tyre stacks at the apexes.
DRIFTPARK = {
    "name": "DriftPark", "halfWidth": 9.0, "runoff": 6.0, "finishAt": 90.0,
    "segments": [
        ("S", 180, "fit"), ("A", 70, 120), ("A", 60, -60), ("S", 120, "fit"), ("A", 90, 150),
        ("S", 140), ("A", 60, 90), ("A", 100, -45), ("A", 70, 105),
    ],
    "objects": [
        {"name": "apex stack 1", "tag": RESET_DRIFT_TAG, "trigger": False, "segment": 1, "along": 70,
         "side": 1, "size": [2.0, 2.0]},
        {"name": "apex stack 2", "tag": RESET_DRIFT_TAG, "trigger": False, "segment": 4, "along": 120,
         "side": 1, "size": [2.0, 2.0]},
        {"name": "apex stack 3", "tag": RESET_DRIFT_TAG, "trigger": False, "segment": 6, "along": 47,
         "side": 1, "size": [2.0, 2.0]},
    ],
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", default=os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--preview", action="store_true", help="also write <SceneName>.png")
    args = parser.parse_args()
    for layout in (COASTLINE, HAIRPIN, DRIFTPARK):
        track, total, _, _ = build(layout)
        path = os.path.join(args.out, layout["name"] + ".json")
        text = json.dumps(rounded(track), indent=1)
        # One point per line keeps the files readable and diffable.
        text = re.sub(r"\[\s*(-?[\d.]+),\s*(-?[\d.]+)\s*\]", r"[\1, \2]", text)
        with open(path, "w") as f:
            f.write(text + "\n")
        print(f"{layout['name']}: {total:.0f} m, {len(track['waypoints'])} waypoints -> {path}")
        if args.preview:
            write_png(os.path.join(args.out, layout["name"] + ".png"), rounded(track))


if __name__ == "__main__":
    main()
