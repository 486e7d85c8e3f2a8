#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loop into assets/sounds/*.wav.

Python 3 standard library only. The output is the same on every run (noise comes from a fixed
seed), so regenerated files only differ when this script changes.

    python3 tools/sounds/make_sounds.py [OUTPUT_DIR]     (default: assets/sounds next to tools/)
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 22050
TAU = 2.0 * math.pi


# ---- building blocks --------------------------------------------------------------------

def silence(seconds):
    return [0.0] * int(round(seconds * RATE))


def note_freq(name):
    """'A4' -> 440 Hz; sharps as 'C#5'."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    letter, rest = name[0], name[1:]
    semis = steps[letter]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((semis + 12 * (octave - 4)) / 12.0)


def envelope(i, attack, tau, length):
    """Raised-cosine attack (no click), exponential decay, short fade at the very end."""
    t = i / RATE
    if t < attack:
        a = 0.5 - 0.5 * math.cos(math.pi * t / attack)
    else:
        a = math.exp(-(t - attack) / tau)
    tail = length - i
    fade = int(0.008 * RATE)
    if tail < fade:
        a *= tail / fade
    return a


def tone(freq, seconds, partials=((1, 1.0),), attack=0.004, tau=0.15, glide=0.0, vibrato=(0.0, 0.0), amp=1.0):
    """A pitched note: sum of partials (ratio, level), optional pitch glide (octaves over the
    note) and vibrato (rate Hz, depth in fraction of the pitch)."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    phases = [0.0] * len(partials)
    vib_rate, vib_depth = vibrato
    for i in range(n):
        t = i / RATE
        f = freq * 2.0 ** (glide * t / seconds) if glide else freq
        if vib_depth:
            f *= 1.0 + vib_depth * math.sin(TAU * vib_rate * t)
        s = 0.0
        for k, (ratio, level) in enumerate(partials):
            phases[k] += TAU * f * ratio / RATE
            s += level * math.sin(phases[k])
        out[i] = amp * s * envelope(i, attack, tau, n)
    return out


def noise(seconds, rng, cutoff_from, cutoff_to, attack, tau, amp=1.0):
    """Soft low-passed noise whose cut-off sweeps (a puff or a whoosh)."""
    n = int(round(seconds * RATE))
    out = [0.0] * n
    y1 = y2 = 0.0
    for i in range(n):
        fc = cutoff_from + (cutoff_to - cutoff_from) * i / max(1, n - 1)
        k = 1.0 - math.exp(-TAU * fc / RATE)
        x = rng.uniform(-1.0, 1.0)
        y1 += k * (x - y1)  # two one-pole stages: a gentle 12 dB/octave slope
        y2 += k * (y1 - y2)
        out[i] = amp * y2 * envelope(i, attack, tau, n)
    return out


def mix_into(dest, src, at_seconds, gain=1.0, wrap=False):
    start = int(round(at_seconds * RATE))
    for i, s in enumerate(src):
        j = start + i
        if wrap:
            j %= len(dest)
        elif j >= len(dest):
            dest.extend([0.0] * (j - len(dest) + 1))
        dest[j] += gain * s
    return dest


def normalise(samples, peak):
    top = max(abs(s) for s in samples) or 1.0
    return [s * peak / top for s in samples]


def remove_dc(samples):
    mean = sum(samples) / len(samples)
    return [s - mean for s in samples]


BELL = ((1, 1.0), (2, 0.28), (3, 0.08), (4.2, 0.05))
MARIMBA = ((1, 1.0), (4, 0.18), (9.9, 0.03))
SOFT = ((1, 1.0), (2, 0.12))


# ---- the effects ------------------------------------------------------------------------

def make_tap(rng):
    # A soft wooden "tok": a short falling sine with a faint overtone.
    s = tone(900, 0.07, ((1, 1.0), (2.7, 0.12)), attack=0.002, tau=0.018, glide=-0.6)
    return normalise(s, 0.5)


def make_needle_in(rng):
    # A glassy "tink" as the needle slides in, over a tiny muted puff.
    s = tone(note_freq("C7"), 0.28, ((1, 1.0), (2.76, 0.22), (5.4, 0.05)), attack=0.003, tau=0.06)
    mix_into(s, noise(0.05, rng, 900, 400, 0.004, 0.012), 0.0, 0.35)
    mix_into(s, tone(note_freq("G6"), 0.2, SOFT, attack=0.003, tau=0.05), 0.035, 0.35)
    return normalise(s, 0.6)


def make_coin(rng):
    # The classic two-step coin: a short B5, then a ringing E6.
    s = tone(note_freq("B5"), 0.07, ((1, 1.0), (3, 0.12), (5, 0.04)), attack=0.002, tau=0.08)
    mix_into(s, tone(note_freq("E6"), 0.3, ((1, 1.0), (3, 0.1), (5, 0.03)), attack=0.002, tau=0.09), 0.065)
    return normalise(s, 0.6)


def make_merge(rng):
    # A soft burst: a noise puff opening up, then a quick bright chord rolled upwards.
    s = noise(0.35, rng, 400, 3500, 0.02, 0.09, 0.8)
    for k, n in enumerate(["C5", "G5", "C6", "E6", "G6"]):
        mix_into(s, tone(note_freq(n), 0.75, BELL, attack=0.004, tau=0.22), 0.03 + 0.035 * k, 0.5)
    return normalise(s, 0.7)


def make_income_up(rng):
    # Four rising bell notes: things are getting better.
    s = []
    for k, n in enumerate(["C5", "E5", "G5", "C6"]):
        mix_into(s, tone(note_freq(n), 0.45, BELL, attack=0.005, tau=0.16), 0.075 * k, 0.6 + 0.1 * k)
    return normalise(s, 0.65)


def make_unlock(rng):
    # A warm chord that swells in, crowned with two high sparkles.
    s = []
    for k, n in enumerate(["F4", "A4", "C5", "F5"]):
        mix_into(s, tone(note_freq(n), 1.4, SOFT, attack=0.04, tau=0.55, vibrato=(5.0, 0.003)), 0.06 * k, 0.5)
    for k, n in enumerate(["C6", "F6"]):
        mix_into(s, tone(note_freq(n), 0.9, BELL, attack=0.004, tau=0.3), 0.32 + 0.09 * k, 0.45)
    return normalise(s, 0.7)


def make_happy(rng):
    # A cheerful upward "ding-dong" on a marimba, the first note bending up into place.
    s = tone(note_freq("G5"), 0.4, MARIMBA, attack=0.003, tau=0.13, glide=0.05)
    mix_into(s, tone(note_freq("C6"), 0.55, MARIMBA, attack=0.003, tau=0.18), 0.14)
    mix_into(s, tone(note_freq("E6"), 0.5, MARIMBA, attack=0.003, tau=0.16), 0.14, 0.35)
    return normalise(s, 0.65)


def make_ad_reward(rng):
    # A sparkling pentatonic run up, with a breath of shimmer.
    s = []
    for k, n in enumerate(["C6", "D6", "E6", "G6", "A6", "C7"]):
        mix_into(s, tone(note_freq(n), 0.6, BELL, attack=0.003, tau=0.22), 0.05 * k, 0.55)
    mix_into(s, noise(0.6, rng, 5000, 7000, 0.1, 0.2, 0.12), 0.05)
    return normalise(s, 0.7)


# ---- the music loop ---------------------------------------------------------------------

def make_music(rng):
    """Four bars at 80 beats a minute (12 s). Every note is written into a circular buffer, so
    the tails of the last bar ring on into the first and the loop has no seam."""
    beat = 0.75
    bar = 4 * beat
    loop = [0.0] * int(round(4 * bar * RATE))
    chords = [
        ["C4", "E4", "G4", "B4"],   # Cmaj7
        ["A3", "C4", "E4", "G4"],   # Am7
        ["F3", "A3", "C4", "E4"],   # Fmaj7
        ["G3", "B3", "D4", "A4"],   # G add9
    ]
    bass = ["C3", "A2", "F2", "G2"]
    for b, chord in enumerate(chords):
        t0 = b * bar
        for n in chord:
            f = note_freq(n)
            for detune in (0.9985, 1.0015):  # two voices a hair apart: a slow, soft chorus
                pad = tone(f * detune, bar + 1.2, SOFT, attack=0.7, tau=2.2)
                mix_into(loop, pad, t0, 0.09, wrap=True)
        mix_into(loop, tone(note_freq(bass[b]), bar, ((1, 1.0), (2, 0.25)), attack=0.05, tau=1.2), t0, 0.22,
                 wrap=True)
    # A sparse music-box line in C major pentatonic.
    melody = [(0, "E5"), (1.5, "G5"), (3, "A5"), (4.5, "G5"), (6, "E5"), (7.5, "D5"),
              (9, "C5"), (10, "D5"), (10.5, "E5"), (12, "G5"), (13.5, "E5"),
              (15, "D5")]
    for at_beat, n in melody:
        mix_into(loop, tone(note_freq(n), 1.6, BELL, attack=0.006, tau=0.45), at_beat * beat, 0.16, wrap=True)
    return normalise(remove_dc(loop), 0.45)


SOUNDS = {
    "tap": make_tap,
    "needle_in": make_needle_in,
    "coin": make_coin,
    "merge": make_merge,
    "income_up": make_income_up,
    "unlock": make_unlock,
    "happy": make_happy,
    "ad_reward": make_ad_reward,
    "music_loop": make_music,
}


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * 32767))))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "assets", "sounds")
    os.makedirs(out_dir, exist_ok=True)
    for name, make in SOUNDS.items():
        rng = random.Random(name)  # each sound its own fixed noise
        samples = make(rng)
        path = os.path.join(out_dir, name + ".wav")
        write_wav(path, samples)
        print(f"{os.path.normpath(path)}: {len(samples) / RATE:.2f} s")


if __name__ == "__main__":
    main()
