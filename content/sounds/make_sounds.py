#!/usr/bin/env python3
"""Synthesises the game's user-interface sounds into this folder as 16-bit mono WAV files.

Every sound is made here from sine waves and seeded noise (Python's standard library only), so
the repository holds no recorded or third-party audio. Run it again after changing a sound:

    python3 content/sounds/make_sounds.py

Sounds (a clip's name is its file name without .wav):
  Click      a short, soft tick for button presses
  WindowShow a rising whoosh of filtered noise for a window being shown
  WindowHide the same whoosh falling, for a window being hidden
  Attention  a two-note chime for messages that want the player's eye

Car sounds (the race's engine, skids and collisions):
  Engine     a looping engine note (a 100 Hz firing buzz); its pitch follows the revolutions
  AsphaltSkid a looping tyre squeal for slides on the road
  GravelSkid a looping crunch of loose stones for slides off the road
  HitWall    a heavy, dull thump for walls and borders
  HitCar     a sharper metallic knock for car against car
  HitBarrier a hollow plastic knock for the barrier that resets a drift
"""

import math
import os
import random
import struct
import wave

RATE = 44100
HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, samples):
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.8 * 32767 / peak
    with wave.open(os.path.join(HERE, name + ".wav"), "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(b"".join(struct.pack("<h", int(round(s * scale))) for s in samples))


def envelope(i, n, attack, release):
    """A linear attack and an exponential-looking release, in samples."""
    a = min(1.0, i / attack) if attack else 1.0
    r = min(1.0, (n - i) / release) if release else 1.0
    return a * r * r


def click():
    n = int(0.03 * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        tone = math.sin(2 * math.pi * 2200 * t) * 0.6 + math.sin(2 * math.pi * 3300 * t) * 0.4
        out.append(tone * math.exp(-t * 180) * envelope(i, n, 20, 200))
    return out


def whoosh(rising):
    rng = random.Random(7)
    n = int(0.28 * RATE)
    out = []
    low = 0.0  # one-pole low-pass whose cut-off sweeps up (or down)
    band = 0.0
    for i in range(n):
        x = i / n
        sweep = x if rising else 1.0 - x
        cutoff = 300 + 5000 * sweep * sweep
        k = 1 - math.exp(-2 * math.pi * cutoff / RATE)
        noise = rng.uniform(-1.0, 1.0)
        low += k * (noise - low)
        band += 0.5 * k * (low - band)  # a second pole takes the hiss off the top
        loud = math.sin(math.pi * x) ** 1.5
        out.append((low - band * 0.6) * loud)
    return out


def attention():
    n = int(0.7 * RATE)
    out = []
    notes = [(0.0, 880.0), (0.12, 1318.5)]  # A5 then E6
    for i in range(n):
        t = i / RATE
        s = 0.0
        for start, f in notes:
            if t >= start:
                u = t - start
                bell = math.sin(2 * math.pi * f * u) + 0.3 * math.sin(2 * math.pi * 2.76 * f * u) * math.exp(-u * 12)
                s += bell * math.exp(-u * 5.5)
        out.append(s * envelope(i, n, 60, 2000))
    return out


def looped(samples, fade):
    """Cross-fades the last `fade` samples into the first, so the clip loops without a click."""
    body = samples[:-fade]
    tail = samples[-fade:]
    for i in range(fade):
        w = i / fade
        body[i] = body[i] * w + tail[i] * (1 - w)
    return body


def engine_note():
    # Whole-number frequencies over exactly one second repeat seamlessly when looped.
    n = RATE
    harmonics = [(100, 1.0), (200, 0.55), (300, 0.35), (400, 0.22), (500, 0.12), (700, 0.06)]
    out = []
    for i in range(n):
        t = i / RATE
        firing = 0.75 + 0.25 * math.sin(2 * math.pi * 25 * t)  # the beat of the cylinders
        s = sum(a * math.sin(2 * math.pi * f * t + f * 0.01) for f, a in harmonics)
        out.append(math.tanh(1.6 * s) * firing)
    return out


def squeal():
    rng = random.Random(11)
    n = int(1.05 * RATE)
    fade = int(0.05 * RATE)
    out = []
    phase = 0.0
    low = 0.0
    for i in range(n):
        t = i / RATE
        f = 1050 + 60 * math.sin(2 * math.pi * 5.5 * t) + 25 * math.sin(2 * math.pi * 13 * t)
        phase += 2 * math.pi * f / RATE
        tone = math.sin(phase) + 0.35 * math.sin(2 * phase) + 0.15 * math.sin(3 * phase)
        low += 0.3 * (rng.uniform(-1, 1) - low)
        out.append(0.7 * tone + 0.4 * low)
    return looped(out, fade)


def crunch():
    rng = random.Random(23)
    n = int(1.05 * RATE)
    fade = int(0.05 * RATE)
    out = []
    low = 0.0
    grain = 0.0
    for i in range(n):
        if rng.random() < 0.004:  # a stone now and then
            grain = rng.uniform(0.5, 1.0)
        grain *= 0.995
        low += 0.08 * (rng.uniform(-1, 1) - low)
        out.append(low * (0.35 + grain))
    return looped(out, fade)


def impact(seconds, body_hz, body_decay, partials, noise_decay, seed):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    low = 0.0
    for i in range(n):
        t = i / RATE
        s = math.sin(2 * math.pi * body_hz * t * (1 - 0.3 * t)) * math.exp(-t * body_decay)
        for f, a, d in partials:
            s += a * math.sin(2 * math.pi * f * t) * math.exp(-t * d)
        low += 0.25 * (rng.uniform(-1, 1) - low)
        s += 0.8 * low * math.exp(-t * noise_decay)
        out.append(s * envelope(i, n, 30, 800))
    return out


if __name__ == "__main__":
    write("Click", click())
    write("WindowShow", whoosh(True))
    write("WindowHide", whoosh(False))
    write("Attention", attention())
    write("Engine", engine_note())
    write("AsphaltSkid", squeal())
    write("GravelSkid", crunch())
    write("HitWall", impact(0.45, 55, 9, [(110, 0.4, 14)], 30, 31))
    write("HitCar", impact(0.4, 90, 12, [(523, 0.35, 18), (1340, 0.25, 24), (2210, 0.15, 30)], 40, 37))
    write("HitBarrier", impact(0.35, 140, 16, [(380, 0.3, 22), (760, 0.15, 30)], 45, 41))
    print("wrote Click, WindowShow, WindowHide, Attention, Engine, AsphaltSkid, GravelSkid, HitWall, HitCar,"
          " HitBarrier to", HERE)
