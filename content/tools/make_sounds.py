"""Writes the game's sound clips (siren, indicator, engine, exhaust, impacts, tyres, buttons) into content/sounds,
synthesised from numbers alone.

    python3 content/tools/make_sounds.py [--check]

--check compares the generated files with the committed ones and fails if they differ.

Every clip is 16-bit mono PCM at 22050 Hz, made of sine partials and of noise
from a fixed-seed generator, so the same tool always writes the same bytes.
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


class Noise:
    """White noise from a fixed-seed linear congruential generator: the same numbers on every machine."""

    def __init__(self, seed):
        self.state = seed

    def __call__(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


def lowpass(samples, cutoff_hz):
    """One-pole low-pass: takes the hiss off noise and leaves its rumble."""
    a = 1 - math.exp(-2 * math.pi * cutoff_hz / RATE)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def normalised(samples, peak):
    top = max(abs(x) for x in samples) or 1.0
    return [x * peak / top for x in samples]


def pop():
    """The exhaust's backfire: a 120 ms burst of low noise with a 70 Hz thump, falling fast."""
    noise = Noise(7)
    burst = lowpass([noise() for _ in range(int(0.12 * RATE))], 900)
    out = []
    for n, x in enumerate(burst):
        t = n / RATE
        out.append(math.exp(-t * 35) * (x + 0.8 * math.sin(2 * math.pi * 70 * t)))
    return normalised(out, 0.8)


def impact():
    """A body hitting the road: a dull 200 ms knock, body resonance at 95 and 160 Hz under a noise crack."""
    noise = Noise(11)
    crack = lowpass([noise() for _ in range(int(0.2 * RATE))], 2500)
    out = []
    for n, x in enumerate(crack):
        t = n / RATE
        body = 0.7 * math.sin(2 * math.pi * 95 * t) + 0.4 * math.sin(2 * math.pi * 160 * t)
        out.append(math.exp(-t * 25) * body + math.exp(-t * 90) * 0.6 * x)
    return normalised(out, 0.85)


def scrape():
    """Metal sliding on asphalt: bright noise, rough in amplitude, one second; loops."""
    noise, rough = Noise(23), Noise(29)
    hiss = [noise() - 0.85 * y for y in lowpass([noise() for _ in range(int(RATE))], 600)]
    grain = lowpass([abs(rough()) for _ in range(len(hiss))], 30)
    return normalised([h * (0.4 + g) for h, g in zip(hiss, grain)], 0.5)


def tyre():
    """Tyres rolling on the road: a low rumble of filtered noise with a slow swell; loops."""
    noise = Noise(31)
    rumble = lowpass(lowpass([noise() for _ in range(int(RATE))], 350), 350)
    return normalised([x * (0.8 + 0.2 * math.sin(2 * math.pi * 3 * n / RATE)) for n, x in enumerate(rumble)], 0.45)


def click(hz, seconds):
    """A switch's click: a short knock at `hz` with a tick of noise at its start."""
    noise = Noise(int(hz))
    out = []
    for n in range(int(seconds * RATE)):
        t = n / RATE
        out.append(math.exp(-t * 120) * math.sin(2 * math.pi * hz * t) + math.exp(-t * 900) * 0.5 * noise())
    return normalised(out, 0.6)


CLIPS = {"siren_wail.wav": wail, "siren_yelp.wav": yelp, "siren_hilo.wav": hi_lo, "indicator_tick.wav": tick,
         "engine_accelerate.wav": lambda: engine(2.0, 60, 180, 0.45),
         "engine_slow.wav": lambda: engine(1.5, 150, 55, 0.4),
         "engine_idle.wav": lambda: engine(1.0, 45, 45, 0.35),
         "engine_cut.wav": cut,
         # The engine note one source bends in pitch with the gear and speed, at two speeds of its own.
         "engine_loop_low.wav": lambda: engine(1.0, 50, 50, 0.4),
         "engine_loop_mid.wav": lambda: engine(1.0, 100, 100, 0.4),
         "exhaust_pop.wav": pop, "impact.wav": impact, "scrape.wav": scrape, "tyre_roll.wav": tyre,
         "button_press.wav": lambda: click(1800, 0.05), "button_release.wav": lambda: click(1300, 0.05)}


def main():
    write_or_check(__doc__, "make_sounds.py",
                   lambda: {os.path.join(SOUNDS, name): wav(make()) for name, make in CLIPS.items()})


if __name__ == "__main__":
    main()
