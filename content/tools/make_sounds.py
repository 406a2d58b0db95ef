"""Writes the game's sound clips into content/sounds, synthesised from numbers alone.

    python3 content/tools/make_sounds.py [--check]

--check compares the generated files with the committed ones and fails if they differ.

Every clip is 16-bit mono PCM at 22050 Hz, made of sine and square partials
with no randomness, so the same tool always writes the same bytes.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from generated_files import write_or_check  # noqa: E402

SOUNDS = os.path.join(HERE, "..", "sounds")
RATE = 22050


def wav(samples):
    """The bytes of a mono 16-bit WAV file of `samples` in -1..1."""
    pcm = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s)) * 32767))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm


def sweep(seconds, pitch_at, tone, gain):
    """A tone whose pitch follows `pitch_at(t)`; the phase is summed so the pitch glides without clicks."""
    out, phase = [], 0.0
    for n in range(int(seconds * RATE)):
        t = n / RATE
        phase += 2 * math.pi * pitch_at(t) / RATE
        out.append(gain * tone(phase))
    return out


def siren_tone(phase):
    # A fundamental with odd partials: the horn's nasal edge without a square wave's harshness.
    return math.sin(phase) + 0.3 * math.sin(3 * phase) + 0.12 * math.sin(5 * phase)


def wail():
    """A slow rise and fall, 650 to 1400 Hz and back over 2 s; loops seamlessly."""
    return sweep(2.0, lambda t: 1025 - 375 * math.cos(math.pi * t), siren_tone, 0.55)


def yelp():
    """The fast sweep, eight rises a second between 700 and 1500 Hz; loops seamlessly."""
    return sweep(1.0, lambda t: 1100 - 400 * math.cos(2 * math.pi * 4 * t), siren_tone, 0.55)


def hi_lo():
    """Two tones, 960 and 770 Hz, half a second each; loops seamlessly."""
    return sweep(1.0, lambda t: 960 if t < 0.5 else 770, siren_tone, 0.5)


def tick():
    """The indicator's relay click: a 30 ms decaying knock at 2.2 kHz over a low thump."""
    out = []
    for n in range(int(0.03 * RATE)):
        t = n / RATE
        out.append(math.exp(-t * 180) * (0.6 * math.sin(2 * math.pi * 2200 * t) + 0.4 * math.sin(2 * math.pi * 420 * t)))
    return out


CLIPS = {"siren_wail.wav": wail, "siren_yelp.wav": yelp, "siren_hilo.wav": hi_lo, "indicator_tick.wav": tick}


def main():
    write_or_check(__doc__, "make_sounds.py",
                   lambda: {os.path.join(SOUNDS, name): wav(make()) for name, make in CLIPS.items()})


if __name__ == "__main__":
    main()
