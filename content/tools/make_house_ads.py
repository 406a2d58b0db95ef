"""Writes the house adverts into content/ads: creatives.json and one small PNG per creative.

    python3 content/tools/make_house_ads.py [--check]

--check compares the generated files with the committed ones and fails if they differ.

The adverts promote the game's own places (the workshop, the delivery jobs,
the online rooms). Each picture is a flat two-colour card with a stripe and a
badge drawn from numbers alone, so the same tool always writes the same bytes.
The services serve the folder with `openride-services --adverts content/ads`;
a game that runs its own services serves it without being told.
"""
import json
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from generated_files import write_or_check  # noqa: E402

ADS = os.path.join(HERE, "..", "ads")

# Banner cards are the standard banner's 320 x 50; full-screen cards stand upright.
BANNER_SIZE = (320, 50)
FULL_SIZE = (240, 400)

# id, kind, title, target, seconds, background, stripe
CREATIVES = [
    ("workshop-paint", "banner", "Pinte sua moto na oficina", "https://openride.example/oficina", 0,
     (32, 40, 64), (240, 150, 30)),
    ("night-ride", "banner", "Corra pela cidade a noite", "https://openride.example/noite", 0,
     (14, 18, 30), (90, 160, 255)),
    ("delivery-jobs", "interstitial", "Entregas pagam em dinheiro", "https://openride.example/entregas", 3,
     (20, 70, 50), (250, 220, 80)),
    ("online-rooms", "interstitial", "Jogue com amigos online", "https://openride.example/salas", 3,
     (70, 24, 40), (255, 255, 255)),
    ("new-bikes", "rewarded", "Veja as motos novas", "https://openride.example/motos", 5,
     (40, 20, 70), (255, 120, 200)),
    ("police-chase", "rewarded", "Fuja da policia", "https://openride.example/policia", 5,
     (10, 30, 90), (255, 60, 60)),
]

# The settings' default ad units, and one that never fills (for trying the no-fill path by hand).
UNITS = {
    "openride-banner": ("banner", ["workshop-paint", "night-ride"]),
    "openride-interstitial": ("interstitial", ["delivery-jobs", "online-rooms"]),
    "openride-rewarded": ("rewarded", ["new-bikes", "police-chase"]),
    "openride-empty": ("banner", []),
}


def png(size, background, stripe):
    """An RGB card: the background, a diagonal stripe and a round badge at the left."""
    w, h = size
    badge_r = min(w, h) * 0.3
    bx, by = badge_r * 1.4, h / 2
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        for x in range(w):
            in_stripe = abs((x - y * 0.6) % (w * 0.5) - w * 0.25) < w * 0.04
            in_badge = (x - bx) ** 2 + (y - by) ** 2 < badge_r ** 2
            raw += bytes(stripe if (in_stripe or in_badge) else background)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + \
        chunk(b"IEND", b"")


def make_files():
    files = {}
    creatives = []
    for cid, kind, title, target, seconds, background, stripe in CREATIVES:
        picture = cid + ".png"
        files[os.path.join(ADS, picture)] = png(BANNER_SIZE if kind == "banner" else FULL_SIZE, background, stripe)
        creatives.append({"id": cid, "kind": kind, "title": title, "picture": picture, "target": target,
                          "seconds": seconds, "valueMicros": 0})
    units = {unit: {"kind": kind, "creatives": ids} for unit, (kind, ids) in UNITS.items()}
    files[os.path.join(ADS, "creatives.json")] = json.dumps(
        {"creatives": creatives, "units": units}, indent=1, ensure_ascii=False) + "\n"
    return files


if __name__ == "__main__":
    write_or_check(__doc__, "make_house_ads.py", make_files)
