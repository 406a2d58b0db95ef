"""Writes the game's sound clips (siren, indicator, engine) into content/sounds, synthesised from numbers alone.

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


def engine_tone(phase):
    # A firing engine: a low fundamental rich in harmonics, each firing a little louder than the gap after it.
    firing = 0.75 + 0.25 * math.sin(phase / 2)
    return firing * sum(math.sin(k * phase) / k for k in range(1, 7))


def engine(seconds, start_hz, end_hz, gain):
    """An engine note gliding from `start_hz` to `end_hz`."""
    return sweep(seconds, lambda t: start_hz + (end_hz - start_hz) * t / seconds, engine_tone, gain)


def cut():
    """The rev limiter: the note at the top, broken up eighteen times a second."""
    note = sweep(1.0, lambda t: 190, engine_tone, 0.5)
    return [s * (1.0 if (n * 18 // RATE) % 2 == 0 else 0.15) for n, s in enumerate(note)]


CLIPS = {"siren_wail.wav": wail, "siren_yelp.wav": yelp, "siren_hilo.wav": hi_lo, "indicator_tick.wav": tick,
         "engine_accelerate.wav": lambda: engine(2.0, 60, 180, 0.45),
         "engine_slow.wav": lambda: engine(1.5, 150, 55, 0.4),
         "engine_idle.wav": lambda: engine(1.0, 45, 45, 0.35),
         "engine_cut.wav": cut}


def main():
    write_or_check(__doc__, "make_sounds.py",
                   lambda: {os.path.join(SOUNDS, name): wav(make()) for name, make in CLIPS.items()})


if __name__ == "__main__":
    main()
