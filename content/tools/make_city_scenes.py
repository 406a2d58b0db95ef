#!/usr/bin/env python3
"""Writes the riding maps: content/scenes/CytyPlay.json (the city, from
city_layout.SEED) and content/scenes/CenaPlay.json (the harbour at night, from
harbour_layout.SEED), the facade pictures they share and each map's
minimap picture under content/pictures/, and content/templates/player.json,
the per-player object of the city's rooms. The same seed always gives the same files.

    python3 content/tools/make_city_scenes.py [--check]
    python3 content/tools/make_city_scenes.py --seed N --out DIR   # try another city

--check compares the generated files with the committed ones and fails if they differ.
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import city_layout  # noqa: E402
import harbour_layout  # noqa: E402
import minimap_picture  # noqa: E402
import riding_kit  # noqa: E402
from city_parts import facade_png, write_scene_text  # noqa: E402

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")

PICTURES = {"low": (4, 3), "mid": (5, 8), "tall": (6, 16)}  # window columns and rows


def generated(city_seed=city_layout.SEED, harbour_seed=harbour_layout.SEED):
    """Every file the tool writes, by path under the content folder."""
    files = {}
    for name, doc in (("CytyPlay", city_layout.build(city_seed)), ("CenaPlay", harbour_layout.build(harbour_seed))):
        files[f"scenes/{name}.json"] = write_scene_text(doc).encode()
        # The minimap's picture covers what the minimap's fields say it does.
        minimap = next(c for c in _find(doc["objects"], "Minimap")["components"] if c["type"] == "Minimap")
        side = minimap["fields"]["ReferencePoints"][1][0]
        area = minimap_picture.area_of(doc["objects"])
        assert abs(area[2] - side) < 0.05, (name, area, side)
        files[minimap_picture.path_of(name)] = minimap_picture.picture_png(doc["objects"], area)
    for kind, (columns, rows) in PICTURES.items():
        files[f"pictures/facade_{kind}.png"] = facade_png(columns, rows)
    files["templates/player.json"] = write_scene_text(riding_kit.player_template()).encode()
    return files


def _find(objects, name):
    for o in objects:
        if o.get("name") == name:
            return o
        found = _find(o.get("children", []), name)
        if found:
            return found
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="fail if the committed files are out of date")
    ap.add_argument("--seed", type=int, help="the city's seed (default: the committed one)")
    ap.add_argument("--out", help="content folder to write to (default: this tree's content/)")
    args = ap.parse_args()
    files = generated(args.seed if args.seed is not None else city_layout.SEED)
    root = args.out or CONTENT
    stale = []
    for rel, data in files.items():
        path = os.path.join(root, rel)
        if args.check:
            current = open(path, "rb").read() if os.path.exists(path) else b""
            if current != data:
                stale.append(rel)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    if stale:
        print("out of date (run content/tools/make_city_scenes.py and commit): " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
