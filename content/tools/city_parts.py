"""Building blocks of the riding maps (make_city_scenes.py): a seeded random
source, the scene-file writer, world pieces (boxes, lamps, trees, ramps), the
rider's screen, the camera, the local bike and the networking object that
every riding map carries, and the facade pictures.

Every world piece is a box, cylinder or sphere with a shared, named material,
so that the renderer can batch pieces of one look; each solid piece carries
its own static collider, which is also what the navigation mesh bakes from.
"""
import json
import math
import struct
import zlib

# ---------------------------------------------------------------- randomness


class Rng:
    """A small generator of our own (splitmix64), so that a seed gives the same
    city on every Python version and machine."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFFFFFFFFFF

    def next64(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def unit(self):
        return (self.next64() >> 11) / float(1 << 53)

    def uniform(self, lo, hi):
        return lo + (hi - lo) * self.unit()

    def integer(self, lo, hi):
        """lo to hi, both included."""
        return lo + self.next64() % (hi - lo + 1)

    def chance(self, p):
        return self.unit() < p

    def pick(self, items):
        return items[self.integer(0, len(items) - 1)]

    def shuffled(self, items):
        out = list(items)
        for i in range(len(out) - 1, 0, -1):
            j = self.integer(0, i)
            out[i], out[j] = out[j], out[i]
        return out


def r2(v):
    """Positions to the centimetre keep the files short and stable."""
    return round(v + 0.0, 2)


def vec(*values):
    return [r2(v) for v in values]


# ---------------------------------------------------------------- scene file


def write_scene_text(doc):
    """One object per line under each list, short lists and records inline:
    small enough to read a diff, no longer than it needs to be."""
    return _format(doc, 0) + "\n"


def _format(value, depth):
    flat = json.dumps(value, separators=(",", ":"), ensure_ascii=False)
    if len(flat) <= 110 or not isinstance(value, (dict, list)) or depth >= 6:
        return flat
    pad = " " * (depth + 1)
    if isinstance(value, list):
        items = [pad + _format(v, depth + 1) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + " " * depth + "]"
    items = [pad + json.dumps(k) + ":" + _format(v, depth + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + " " * depth + "}"


# ---------------------------------------------------------------- materials


def paint(name, rgb, emission=None, texture=None):
    m = {"name": name, "color": [rgb[0], rgb[1], rgb[2], 1]}
    if emission:
        m["emission"] = True
        m["emissionColor"] = [emission[0], emission[1], emission[2], 1]
    if texture:
        m["texture"] = texture
    return m


def renderer(mesh, material, shadows=True):
    fields = {"mesh": mesh, "materials": [material]}
    if not shadows:
        fields["castShadows"] = False
    return {"type": "MeshRenderer", "fields": fields}


def piece(name, position, size, material, mesh="box", euler=None, solid=True, shadows=True, tag=None):
    """A drawn piece scaled to its size; solid pieces carry a unit box collider
    that the scale stretches to the drawn shape."""
    o = {"name": name, "position": vec(*position)}
    if tag:
        o["tag"] = tag
    if euler:
        o["euler"] = vec(*euler)
    o["scale"] = vec(*size)
    comps = []
    if solid:
        comps.append({"type": "BoxCollider"})
    comps.append(renderer(mesh, material, shadows))
    o["components"] = comps
    return o


def marker(name, position, yaw=0.0, tag=None):
    """An empty object that only marks a place (spawn, delivery, workshop)."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    o["position"] = vec(*position)
    if yaw:
        o["euler"] = vec(0, yaw, 0)
    return o


def group(name, children, active=True):
    o = {"name": name, "children": children}
    if not active:
        o["active"] = False
    return o


# ---------------------------------------------------------------- street furniture


def lamp(name, x, z, ground, yaw, pole_mat, head_mat, light_rgb, intensity=1.3, height=6.0):
    """A lamp post whose head leans over the street (its local +z)."""
    reach = 1.4
    return {
        "name": name, "position": vec(x, ground, z), "euler": vec(0, yaw, 0),
        "components": [{"type": "BoxCollider",
                        "fields": {"center": vec(0, height / 2, 0), "size": vec(0.24, height, 0.24)}}],
        "children": [
            {"name": "Pole", "position": vec(0, height / 2, 0), "scale": vec(0.18, height / 2, 0.18),
             "components": [renderer("cylinder", pole_mat)]},
            {"name": "Arm", "position": vec(0, height - 0.1, reach / 2), "scale": vec(0.12, 0.12, reach),
             "components": [renderer("box", pole_mat)]},
            {"name": "Head", "position": vec(0, height - 0.25, reach), "scale": vec(0.5, 0.18, 0.8),
             "components": [renderer("box", head_mat, shadows=False)]},
            {"name": "Glow", "position": vec(0, height - 0.6, reach),
             "components": [{"type": "Light", "fields": {
                 "type": "point", "color": [light_rgb[0], light_rgb[1], light_rgb[2], 1],
                 "intensity": intensity, "range": 22, "shadows": "none"}}]},
        ],
    }


def tree(name, x, z, ground, height, crown, trunk_mat, leaf_mat):
    trunk = height * 0.45
    return {
        "name": name, "position": vec(x, ground, z),
        "components": [{"type": "BoxCollider",
                        "fields": {"center": vec(0, trunk / 2, 0), "size": vec(0.4, trunk, 0.4)}}],
        "children": [
            {"name": "Trunk", "position": vec(0, trunk / 2, 0), "scale": vec(0.35, trunk / 2, 0.35),
             "components": [renderer("cylinder", trunk_mat)]},
            {"name": "Crown", "position": vec(0, trunk + crown * 0.4, 0), "scale": vec(crown, crown * 1.1, crown),
             "components": [renderer("sphere", leaf_mat)]},
        ],
    }


def kicker(name, x, z, ground, yaw, width, length, rise, mat):
    """A ramp that climbs `rise` metres over `length` along its +z, with its low
    lip just under the ground so that wheels roll on without a step."""
    pitch = math.degrees(math.atan2(rise, length))
    slope = math.hypot(length, rise)
    thick = 0.4
    # The top surface's centre sits at half the rise; the box centre is half a thickness below it.
    cy = ground + rise / 2 - (thick / 2) * math.cos(math.radians(pitch))
    back = thick / 2 * math.sin(math.radians(pitch))
    dz, dx = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
    return piece(name, (x + dx * back, cy, z + dz * back), (width, thick, slope), mat, euler=(-pitch, yaw, 0))


def half_pipe(name, x, z, ground, yaw, width, flat, radius, mat, slats=8):
    """Two quarter pipes facing each other across a flat bottom, built from
    slats set along a circle (the transition) up to a near-vertical top."""
    children = [piece("Flat", (0, -0.15, 0), (width, 0.3, flat), mat)]
    step = 82.0 / slats
    for side, sign in (("North", 1), ("South", -1)):
        for i in range(slats):
            a0, a1 = math.radians(i * step), math.radians((i + 1) * step)
            mid = (a0 + a1) / 2
            chord = 2 * radius * math.sin((a1 - a0) / 2) + 0.06
            # Points on the transition circle, whose centre is `radius` above the flat's end.
            pz = sign * (flat / 2 + radius * math.sin(mid))
            py = radius - radius * math.cos(mid)
            nz, ny = -sign * math.sin(mid), math.cos(mid)  # the riding surface's normal
            cz, cy = pz - nz * 0.15, py - ny * 0.15
            pitch = -sign * math.degrees(mid)
            children.append(piece(f"{side}{i}", (0, cy, cz), (width, 0.3, chord), mat, euler=(pitch, 0, 0)))
        # A deck behind the coping, level with the top of the last slat.
        top = radius * (1 - math.cos(math.radians(82.0)))
        deck_z = sign * (flat / 2 + radius * math.sin(math.radians(82.0)) + 1.5)
        children.append(piece(f"{side}Deck", (0, (top - 0.3) / 2, deck_z), (width, top + 0.3, 3.0), mat))
    return {"name": name, "position": vec(x, ground, z), "euler": vec(0, yaw, 0), "children": children}


# ---------------------------------------------------------------- facade pictures


def facade_png(columns, rows, wall=235, glass=(70, 88, 112), size=(128, 256)):
    """A facade of columns x rows windows: white wall (the material's colour
    tints it) and dark glass with a lit sill line."""
    w, h = size
    raw = bytearray()
    cell_w, cell_h = w / columns, h / rows
    for y in range(h):
        raw.append(0)
        cy = (y % cell_h) / cell_h
        for x in range(w):
            cx = (x % cell_w) / cell_w
            inside = 0.22 < cx < 0.78 and 0.25 < cy < 0.8
            if inside:
                k = 1.25 if cy > 0.72 else 1.0
                raw += bytes(min(255, int(c * k)) for c in glass) + b"\xff"
            else:
                raw += bytes((wall, wall, wall, 255))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)
    pixels = zlib.compress(bytes(raw), 9)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", pixels) + chunk(b"IEND", b"")
