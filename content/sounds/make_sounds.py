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


if __name__ == "__main__":
    write("Click", click())
    write("WindowShow", whoosh(True))
    write("WindowHide", whoosh(False))
    write("Attention", attention())
    print("wrote Click, WindowShow, WindowHide, Attention to", HERE)
