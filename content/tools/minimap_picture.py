"""The minimap's picture of a riding map (make_city_scenes.py): the map seen
from straight above, north up, painted from the scene's own drawn pieces in
the colours of their materials, the tallest on top."""
import math
import struct
import zlib

SIZE = 256  # pixels a side


def _pieces(objects, at=(0.0, 0.0, 0.0)):
    """(x, z, top, half_w, half_d, yaw, rgb) of every drawn box or cylinder."""
    for o in objects:
        p = o.get("position", [0, 0, 0])
        here = (at[0] + p[0], at[1] + p[1], at[2] + p[2])
        for c in o.get("components", []):
            f = c.get("fields", {})
            if c["type"] == "MeshRenderer" and f.get("mesh") in ("box", "cylinder") and "scale" in o:
                sx, sy, sz = o["scale"]
                yaw = o.get("euler", [0, 0, 0])[1]
                rgb = f["materials"][0]["color"][:3]
                yield here[0], here[2], here[1] + sy / 2, sx / 2, sz / 2, yaw, rgb
        yield from _pieces(o.get("children", []), here)


def path_of(scene_name):
    return f"pictures/minimap_{scene_name}.png"


def area_of(objects, group="Roads", margin=30.0):
    """The square (centre x, centre z, side) the picture covers: the named group's pieces and a margin."""
    xs, zs = [], []
    for o in objects:
        if o.get("name") == group:
            for x, z, _, hw, hd, yaw, _ in _pieces([o]):
                c, s = abs(math.cos(math.radians(yaw))), abs(math.sin(math.radians(yaw)))
                ex, ez = hw * c + hd * s, hw * s + hd * c
                xs += [x - ex, x + ex]
                zs += [z - ez, z + ez]
    side = max(max(xs) - min(xs), max(zs) - min(zs)) + 2 * margin
    return (max(xs) + min(xs)) / 2, (max(zs) + min(zs)) / 2, side


def picture_png(objects, area):
    cx, cz, side = area
    metres = side / SIZE
    pieces = sorted(_pieces(objects), key=lambda p: p[2])
    # The largest piece (the grass, the sea) is the background.
    ground = max(pieces, key=lambda p: p[3] * p[4])
    pixels = [[tuple(int(255 * v) for v in ground[6])] * SIZE for _ in range(SIZE)]
    for x, z, top, hw, hd, yaw, rgb in pieces:
        if (x, z, top, hw, hd) == ground[:5]:
            continue
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        reach = math.hypot(hw, hd)
        shade = 1.0 if top < 2 else 0.82  # buildings a little darker than the streets
        colour = tuple(min(255, int(255 * v * shade)) for v in rgb)
        col0, col1 = int((x - reach - cx) / metres + SIZE / 2), int((x + reach - cx) / metres + SIZE / 2) + 1
        row0, row1 = int((cz - (z + reach)) / metres + SIZE / 2), int((cz - (z - reach)) / metres + SIZE / 2) + 1
        for row in range(max(0, row0), min(SIZE, row1)):
            wz = cz - (row + 0.5 - SIZE / 2) * metres
            for col in range(max(0, col0), min(SIZE, col1)):
                wx = cx + (col + 0.5 - SIZE / 2) * metres
                # Into the piece's own frame (yaw turns +z towards +x).
                lx, lz = (wx - x) * c - (wz - z) * s, (wx - x) * s + (wz - z) * c
                if abs(lx) <= max(hw, metres / 2) and abs(lz) <= max(hd, metres / 2):
                    pixels[row][col] = colour
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((r, g, b, 255))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(
        b"IEND", b"")
