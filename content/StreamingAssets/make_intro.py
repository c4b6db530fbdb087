#!/usr/bin/env python3
"""Synthesises the intro film CarIntro.mp4 into this folder.

Every frame is drawn here (Python's standard library only): a car seen from above drifts
round a bend of asphalt, its rear tyres smoke and leave dark marks, and the game's name
fades in. The sound is synthesised here too: an engine note that climbs as the car pulls
through the bend, and the squeal of the sliding tyres. The frames go to Debian's `ffmpeg`
command (package ffmpeg) as raw RGB, the sound as a WAV file, and come out as H.264 and AAC
in MP4, so the repository holds no recorded or third-party footage or sound. Run it again
after changing the film:

    python3 content/StreamingAssets/make_intro.py

The film is 384x216 at 25 frames a second, 4 seconds long, and stays well under 300 KiB.
"""

import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

W, H = 384, 216
FPS = 25
SECONDS = 4
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "CarIntro.mp4")

# The bend: a ring of road round this centre.
CX, CY = 200.0, 250.0
ROAD_MID, ROAD_HALF = 150.0, 30.0

# 5x7 block letters for the title.
FONT = {
    "C": ["01111", "10000", "10000", "10000", "10000", "10000", "01111"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
}
TITLE = "COUNTERSTEER"


def ground():
    """The still picture under everything: gravel, the asphalt ring, its painted edges."""
    rnd = random.Random(7)
    px = bytearray(W * H * 3)
    for y in range(H):
        for x in range(W):
            d = math.hypot(x - CX, y - CY) - ROAD_MID
            n = rnd.randint(-6, 6)
            if abs(d) <= ROAD_HALF:
                c = (52 + n, 54 + n, 58 + n)
            elif abs(d) <= ROAD_HALF + 3:
                c = (210, 205, 190) if (int(math.atan2(y - CY, x - CX) * 30) % 2) else (200, 40, 40)
            else:
                c = (64 + n, 70 + n, 52 + n)
            i = (y * W + x) * 3
            px[i:i + 3] = bytes(max(0, min(255, v)) for v in c)
    return px


def blend(px, x, y, color, a):
    if 0 <= x < W and 0 <= y < H and a > 0:
        i = (y * W + x) * 3
        for k in range(3):
            px[i + k] = int(px[i + k] * (1 - a) + color[k] * a)


def disc(px, cx, cy, r, color, a, soft=True):
    for y in range(int(cy - r), int(cy + r) + 2):
        for x in range(int(cx - r), int(cx + r) + 2):
            d = math.hypot(x - cx, y - cy)
            if d <= r:
                blend(px, x, y, color, a * (1 - d / r) if soft else a)


def car(px, cx, cy, heading):
    """A car body 30 x 16 pixels, nose along `heading`, with a dark windscreen."""
    fx, fy = math.cos(heading), math.sin(heading)
    for y in range(int(cy - 20), int(cy + 21)):
        for x in range(int(cx - 20), int(cx + 21)):
            dx, dy = x - cx, y - cy
            along, across = dx * fx + dy * fy, -dx * fy + dy * fx
            if abs(along) <= 15 and abs(across) <= 8:
                if 3 <= along <= 8 and abs(across) <= 6:
                    color = (30, 40, 55)
                elif abs(across) >= 7:
                    color = (150, 40, 20)
                else:
                    color = (235, 95, 30)
                blend(px, x, y, color, 1.0)


def title(px, alpha):
    scale, gap = 4, 4
    width = len(TITLE) * (5 * scale + gap) - gap
    x0, y0 = (W - width) // 2, 32
    for n, letter in enumerate(TITLE):
        for row, bits in enumerate(FONT[letter]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    for yy in range(scale):
                        for xx in range(scale):
                            blend(px, x0 + n * (5 * scale + gap) + col * scale + xx, y0 + row * scale + yy,
                                  (250, 245, 235), alpha)


RATE = 44100


def sound(path):
    """The film's sound as a mono 16-bit WAV file: engine and tyres, fading out at the end."""
    rnd = random.Random(5)
    n = RATE * SECONDS
    phase, squeal, noise = 0.0, 0.0, 0.0
    out = bytearray()
    for i in range(n):
        t = i / RATE
        rev = 95 + 40 * min(1.0, t / 2.5) + 6 * math.sin(2 * math.pi * 0.7 * t)
        phase += rev / RATE
        # The engine: a firing buzz, its harmonics falling off.
        engine = sum(math.sin(2 * math.pi * k * phase) / k for k in range(1, 7)) * 0.35
        # The tyres: a wavering high tone inside band-limited noise, once the slide is on.
        squeal += (1150 + 90 * math.sin(2 * math.pi * 5.5 * t)) / RATE
        noise = 0.92 * noise + 0.08 * rnd.uniform(-1, 1)
        slide = min(1.0, max(0.0, (t - 0.3) / 0.5))
        tyres = slide * (0.22 * math.sin(2 * math.pi * squeal) + 0.9 * noise)
        fade = min(1.0, (SECONDS - t) / 0.6, t / 0.15)
        v = max(-1.0, min(1.0, (engine + tyres) * 0.6 * fade))
        out += struct.pack("<h", int(v * 32000))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(bytes(out))


def main():
    frames = FPS * SECONDS
    wav = tempfile.NamedTemporaryFile(suffix=".wav", delete=False)
    wav.close()
    sound(wav.name)
    marks = ground()  # the ground with the tyre marks drawn so far
    puffs = []
    rnd = random.Random(11)
    enc = subprocess.Popen(
        ["ffmpeg", "-y", "-loglevel", "error", "-f", "rawvideo", "-pixel_format", "rgb24",
         "-video_size", f"{W}x{H}", "-framerate", str(FPS), "-i", "-", "-i", wav.name,
         "-c:a", "aac", "-b:a", "48k", "-ac", "1", "-shortest",
         "-c:v", "libx264", "-preset", "veryslow", "-crf", "30", "-pix_fmt", "yuv420p", "-threads", "1",
         "-map_metadata", "-1", "-fflags", "+bitexact", "-movflags", "+faststart", OUT],
        stdin=subprocess.PIPE)
    for f in range(frames):
        t = f / FPS
        angle = math.radians(235) + 0.55 * t  # round the bend, left to right
        cx, cy = CX + ROAD_MID * math.cos(angle), CY + ROAD_MID * math.sin(angle)
        path = angle + math.pi / 2
        heading = path + math.radians(32)  # nose into the bend: a drift
        fx, fy = math.cos(heading), math.sin(heading)
        for side in (-1, 1):
            wx = cx - 11 * fx - side * 7 * fy
            wy = cy - 11 * fy + side * 7 * fx
            disc(marks, wx, wy, 2.2, (18, 18, 20), 0.35, soft=False)
            if f % 2 == 0:
                puffs.append([wx, wy, 0.0, rnd.uniform(-8, 8), rnd.uniform(-8, 8)])
        px = bytearray(marks)
        for p in puffs:
            life = p[2] / 1.6
            disc(px, p[0] + p[3] * p[2], p[1] + p[4] * p[2], 4 + 16 * life, (225, 225, 228), 0.55 * (1 - life))
        car(px, cx, cy, heading)
        if t > 2.2:
            title(px, min(1.0, (t - 2.2) / 1.0))
        for p in puffs:
            p[2] += 1 / FPS
        puffs = [p for p in puffs if p[2] < 1.6]
        enc.stdin.write(px)
    enc.stdin.close()
    code = enc.wait()
    os.unlink(wav.name)
    if code != 0:
        sys.exit("ffmpeg failed")
    size = os.path.getsize(OUT)
    print(f"{OUT}: {frames} frames, {size // 1024} KiB")
    if size > 300 * 1024:
        sys.exit("the film is over 300 KiB: raise -crf or shorten it")


if __name__ == "__main__":
    main()
