"""Looks at the game's sound clips the way an ear would, without a sound card.

    python3 content/tools/sound_report.py            # one line per clip: length, loudness, pitch, brightness
    python3 content/tools/sound_report.py --mix OUT.wav   # a 12 s street scene to listen to

The report's "pitch" is the strongest band of a short spectrum (a plain DFT
over 40-4000 Hz) and "centroid" the spectrum's centre of mass: an engine note
sits low with a low centroid, a siren at its tone, a scrape high and noisy.
The mix lays the clips on a timeline as a ride would: idle, throttle, rev cut
with exhaust pops, easing off, indicators, the siren passing, a fall.
"""
import math
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOUNDS = os.path.join(HERE, "..", "sounds")


def read_wav(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    rate = struct.unpack_from("<I", data, 24)[0]
    start = data.index(b"data") + 8
    count = struct.unpack_from("<I", data, start - 4)[0] // 2
    return rate, [v / 32768 for v in struct.unpack_from("<%dh" % count, data, start)]


def spectrum(samples, rate, window=2048):
    """Magnitudes at 20 Hz steps over 40-4000 Hz of a Hann-windowed stretch from the clip's middle."""
    mid = max(0, len(samples) // 2 - window // 2)
    part = samples[mid:mid + window]
    n = len(part)
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * i / max(1, n - 1)) for i in range(n)]
    bands = []
    for hz in range(40, 4001, 20):
        w = 2 * math.pi * hz / rate
        re = sum(x * h * math.cos(w * i) for i, (x, h) in enumerate(zip(part, hann)))
        im = sum(x * h * math.sin(w * i) for i, (x, h) in enumerate(zip(part, hann)))
        bands.append((hz, math.hypot(re, im)))
    return bands


def report():
    for name in sorted(os.listdir(SOUNDS)):
        if not name.endswith(".wav"):
            continue
        rate, samples = read_wav(os.path.join(SOUNDS, name))
        rms = math.sqrt(sum(x * x for x in samples) / max(1, len(samples)))
        bands = spectrum(samples, rate)
        total = sum(m for _, m in bands) or 1
        peak_hz = max(bands, key=lambda b: b[1])[0]
        centroid = sum(hz * m for hz, m in bands) / total
        print("%-22s %5.2f s  peak %.2f  rms %.3f  pitch %4d Hz  centroid %5.0f Hz" %
              (name, len(samples) / rate, max(abs(x) for x in samples), rms, peak_hz, centroid))


def mix(out_path):
    rate = 22050
    track = [0.0] * (12 * rate)

    def lay(name, at, seconds=None, gain=1.0, speed=1.0):
        _, clip = read_wav(os.path.join(SOUNDS, name))
        length = int((seconds if seconds else len(clip) / rate / speed) * rate)
        for i in range(length):
            j = int(i * speed) % len(clip)  # loops repeat; `speed` plays them higher, like a pitch setting
            k = int(at * rate) + i
            if k < len(track):
                track[k] += gain * clip[j]

    lay("engine_idle.wav", 0.0, 2.0)
    lay("engine_accelerate.wav", 2.0, gain=0.9)
    lay("engine_loop_mid.wav", 4.0, 1.0, speed=1.3)
    lay("engine_cut.wav", 5.0, 1.5)
    for t in (5.2, 5.6, 6.1):
        lay("exhaust_pop.wav", t, gain=0.8)
    lay("engine_slow.wav", 6.5)
    lay("tyre_roll.wav", 2.0, 6.0, gain=0.4)
    for t in (8.0, 8.8, 9.6):
        lay("indicator_tick.wav", t)
    lay("siren_wail.wav", 7.5, 3.5, gain=0.35)
    lay("impact.wav", 10.6)
    lay("scrape.wav", 10.7, 1.2, gain=0.7)
    top = max(abs(x) for x in track) or 1
    pcm = b"".join(struct.pack("<h", int(x / top * 0.9 * 32767)) for x in track)
    with open(out_path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, rate, rate * 2, 2, 16))
        f.write(b"data" + struct.pack("<I", len(pcm)) + pcm)
    print("wrote", out_path)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--mix":
        mix(sys.argv[2])
    elif len(sys.argv) == 1:
        report()
    else:
        print(__doc__)
        sys.exit(0 if sys.argv[1:] in (["--help"], ["-h"]) else 2)


if __name__ == "__main__":
    main()
