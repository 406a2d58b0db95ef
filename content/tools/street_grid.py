"""A rectangular grid of streets and blocks, and what stands on the blocks:
pavement slabs, buildings on lots, lamps along the kerbs (street_grid is used
by both riding maps)."""
import math

from city_parts import group, lamp, marker, piece, vec

KERB = 0.15  # pavement height above the street
PAVEMENT = 3.5  # pavement width between the kerb and the building lots
# Drawn surfaces stand a few centimetres apart round the ground's collider (its
# top is y = 0), far enough apart that depth precision keeps them apart across
# the map: grass below it, asphalt a little above, paint on the asphalt.
GRASS_TOP = -0.04
ASPHALT_Y = -0.02  # centre of a 0.1 m road piece: its top at 0.03
STRIPE_Y = 0.04  # centre of a 0.02 m stripe: its top at 0.05


class Grid:
    """Street centre lines and the blocks between them, along x and along z.
    Street i runs between block i-1 and block i."""

    def __init__(self, rng, columns, rows, size_range, street_width, origin=(0.0, 0.0)):
        self.width = street_width
        self.columns = [rng.integer(*size_range) for _ in range(columns)]
        self.rows = [rng.integer(*size_range) for _ in range(rows)]
        self.xs, self.block_xs = self._lines(self.columns, origin[0])
        self.zs, self.block_zs = self._lines(self.rows, origin[1])

    def _lines(self, sizes, centre):
        total = sum(sizes) + (len(sizes) + 1) * self.width
        at = centre - total / 2
        lines, spans = [], []
        for i in range(len(sizes) + 1):
            lines.append(at + self.width / 2)
            at += self.width
            if i < len(sizes):
                spans.append((at, at + sizes[i]))
                at += sizes[i]
        return lines, spans

    @property
    def extent(self):
        """(x0, x1, z0, z1) of the whole grid, outer streets included."""
        w = self.width / 2
        return self.xs[0] - w, self.xs[-1] + w, self.zs[0] - w, self.zs[-1] + w

    def blocks(self):
        for i, (x0, x1) in enumerate(self.block_xs):
            for j, (z0, z1) in enumerate(self.block_zs):
                yield i, j, (x0, x1, z0, z1)

    def segments(self):
        """Every street piece between two junctions: (axis, line, a, b), where the
        street runs along `axis` ("z" for the x lines) from a to b."""
        for x in self.xs:
            for z0, z1 in self.block_zs:
                yield "z", x, z0, z1
        for z in self.zs:
            for x0, x1 in self.block_xs:
                yield "x", z, x0, x1


def street_pieces(grid, prefix, asphalt, stripe):
    """The asphalt of every street line and a centre stripe on every segment.
    Drawn only: the ground's collider is the street surface."""
    x0, x1, z0, z1 = grid.extent
    out = []
    for i, x in enumerate(grid.xs):
        out.append(piece(f"{prefix}Street{i}NS", (x, -0.02, (z0 + z1) / 2), (grid.width, 0.1, z1 - z0), asphalt,
                         solid=False, shadows=False))
    for j, z in enumerate(grid.zs):
        out.append(piece(f"{prefix}Street{j}EW", ((x0 + x1) / 2, -0.019, z), (x1 - x0, 0.1, grid.width), asphalt,
                         solid=False, shadows=False))
    for k, (axis, line, a, b) in enumerate(grid.segments()):
        length = b - a - 6
        if axis == "z":
            pos, size = (line, STRIPE_Y, (a + b) / 2), (0.18, 0.02, length)
        else:
            pos, size = ((a + b) / 2, STRIPE_Y, line), (length, 0.02, 0.18)
        out.append(piece(f"Stripe{k}", pos, size, stripe, solid=False, shadows=False))
    return out


def slab(name, block, material, height=KERB):
    x0, x1, z0, z1 = block
    return piece(name, ((x0 + x1) / 2, height / 2 - 0.05, (z0 + z1) / 2), (x1 - x0, height + 0.1, z1 - z0), material)


def lots(rng, area, gap, max_split=3):
    """Splits an area (x0, x1, z0, z1) into lots along both axes."""
    x0, x1, z0, z1 = area
    def cuts(a, b):
        n = min(max_split, max(1, int((b - a) // 15)))
        n = rng.integer(max(1, n - 1), n)
        step = (b - a - gap * (n - 1)) / n
        return [(a + k * (step + gap), a + k * (step + gap) + step) for k in range(n)]
    return [(ax, bx, az, bz) for ax, bx in cuts(x0, x1) for az, bz in cuts(z0, z1)]


def building(rng, name, lot, ground, height, wall, roof_unit=None):
    """A building filling most of its lot; some carry a rooftop unit."""
    x0, x1, z0, z1 = lot
    shrink = [rng.uniform(0, 1.5) for _ in range(4)]
    bx0, bx1, bz0, bz1 = x0 + shrink[0], x1 - shrink[1], z0 + shrink[2], z1 - shrink[3]
    w, d = bx1 - bx0, bz1 - bz0
    out = [piece(name, ((bx0 + bx1) / 2, ground + height / 2, (bz0 + bz1) / 2), (w, height, d), wall)]
    if roof_unit and rng.chance(0.4):
        uw, ud, uh = rng.uniform(2, min(6, w * 0.5)), rng.uniform(2, min(6, d * 0.5)), rng.uniform(1.5, 3.5)
        ux = rng.uniform(bx0 + uw / 2 + 0.5, bx1 - uw / 2 - 0.5)
        uz = rng.uniform(bz0 + ud / 2 + 0.5, bz1 - ud / 2 - 0.5)
        out.append(piece(name + "Roof", (ux, ground + height + uh / 2, uz), (uw, uh, ud), roof_unit))
    return out


def kerb_lamps(grid, pole, head, light_rgb, inset=0.8, every=None, intensity=1.3):
    """One lamp per street segment, on alternating sides, leaning over the street."""
    out = []
    half = grid.width / 2
    for k, (axis, line, a, b) in enumerate(grid.segments()):
        if every and k % every:
            continue
        side = 1 if k % 2 else -1
        off = side * (half + inset)
        mid = (a + b) / 2
        if axis == "z":
            x, z, yaw = line + off, mid, -90 if side > 0 else 90
        else:
            x, z, yaw = mid, line + off, 180 if side > 0 else 0
        out.append(lamp(f"Lamp{len(out)}", x, z, KERB, yaw, pole, head, light_rgb, intensity))
    return out


def pavement_point(block, side, along, inset):
    """A point on a block's pavement: `side` 0..3 is south, east, north, west;
    `along` is 0..1 along that side; `inset` metres in from the kerb."""
    x0, x1, z0, z1 = block
    if side == 0:
        return (x0 + (x1 - x0) * along, KERB, z0 + inset), 180
    if side == 1:
        return (x1 - inset, KERB, z0 + (z1 - z0) * along), 90
    if side == 2:
        return (x0 + (x1 - x0) * along, KERB, z1 - inset), 0
    return (x0 + inset, KERB, z0 + (z1 - z0) * along), -90


def delivery_spots(rng, grid, workshop_cell, count):
    """Pavement places in front of random block sides, never on the workshop's
    forecourt side: ((x, y, z), yaw) each."""
    sides = [(i, j, block, side) for i, j, block in grid.blocks() for side in range(4)]
    spots = []
    for i, j, block, side in rng.shuffled(sides)[:count]:
        if (i, j) == workshop_cell and side == 0:
            side = 2
        spots.append(pavement_point(block, side, rng.pick([0.28, 0.72]), 2.0))
    return spots


def ring_segments(extent, margin, width, chamfer):
    """A ring road round an area: four straight sides `margin` out from it and
    four cut corners, as (centre, length, yaw) of each straight piece. The
    pieces run a little past their ends so that the corners close."""
    x0, x1, z0, z1 = extent
    rx0, rx1, rz0, rz1 = x0 - margin, x1 + margin, z0 - margin, z1 + margin
    over = width * math.tan(math.radians(22.5))
    pieces = [
        (((rx0 + rx1) / 2, rz0), rx1 - rx0 - 2 * chamfer + 2 * over, 90),
        (((rx0 + rx1) / 2, rz1), rx1 - rx0 - 2 * chamfer + 2 * over, 90),
        ((rx0, (rz0 + rz1) / 2), rz1 - rz0 - 2 * chamfer + 2 * over, 0),
        ((rx1, (rz0 + rz1) / 2), rz1 - rz0 - 2 * chamfer + 2 * over, 0),
    ]
    diag = chamfer * math.sqrt(2) + 2 * over
    for cx, cz, yaw in ((rx0, rz0, -45), (rx1, rz0, 45), (rx1, rz1, -45), (rx0, rz1, 45)):
        sx = chamfer / 2 if cx == rx0 else -chamfer / 2
        sz = chamfer / 2 if cz == rz0 else -chamfer / 2
        pieces.append(((cx + sx, cz + sz), diag, yaw))
    return pieces, (rx0, rx1, rz0, rz1)


def road_piece(name, centre, length, yaw, width, asphalt, y=-0.02):
    return piece(name, (centre[0], y, centre[1]), (width, 0.1, length), asphalt, euler=(0, yaw, 0), solid=False,
                 shadows=False)


def along_yaw(yaw, distance):
    return math.sin(math.radians(yaw)) * distance, math.cos(math.radians(yaw)) * distance


def spawn(name, x, z, yaw):
    return {"name": name, "tag": "Spawner", "position": vec(x, 0, z), "euler": vec(0, yaw, 0)}


def street_spawns(rng, grid, taken, count, apart=25):
    """Spawn points on the right-hand lane of random street segments, each at
    least `apart` metres from the others and from those `taken`."""
    lane = grid.width / 4
    out = []
    for axis, line, a, b in rng.shuffled(list(grid.segments())):
        if len(out) == count:
            break
        mid = (a + b) / 2 + rng.uniform(-6, 6)
        north_or_east = rng.chance(0.5)
        if axis == "z":
            x, z, yaw = (line + lane, mid, 0) if north_or_east else (line - lane, mid, 180)
        else:
            x, z, yaw = (mid, line - lane, 90) if north_or_east else (mid, line + lane, -90)
        if all(math.dist((x, z), (o["position"][0], o["position"][2])) >= apart for o in taken + out):
            out.append(spawn(f"Spawner{len(taken) + len(out)}", x, z, yaw))
    return out


def building_lots(rng, block, mat, gap, max_split=3, with_workshop=False):
    """The building lots of a block inside its pavement, and what else stands
    on it: the workshop takes the front of the workshop's block."""
    if with_workshop:
        return workshop(rng, "Oficina", block, mat)
    x0, x1, z0, z1 = block
    return [], lots(rng, (x0 + PAVEMENT, x1 - PAVEMENT, z0 + PAVEMENT, z1 - PAVEMENT), gap, max_split)


def workshop(rng, name, block, mat):
    """The workshop on the south side of its block: a garage open to a
    forecourt, and the spot in the forecourt where the bike is held."""
    x0, x1, z0, z1 = block
    cx, front, depth, width, height = (x0 + x1) / 2, z0 + 11, 10, 16, 6
    back, middle = front + depth, front + depth / 2
    parts = [
        piece("BackWall", (cx, KERB + height / 2, back - 0.2), (width, height, 0.4), mat["garage"]),
        piece("LeftWall", (cx - width / 2 + 0.2, KERB + height / 2, middle), (0.4, height, depth), mat["garage"]),
        piece("RightWall", (cx + width / 2 - 0.2, KERB + height / 2, middle), (0.4, height, depth), mat["garage"]),
        piece("Roof", (cx, KERB + height + 0.2, middle - 0.5), (width + 0.6, 0.4, depth + 1), mat["garageRoof"]),
        piece("Sign", (cx, KERB + height + 1.0, front - 0.1), (7, 1.2, 0.2), mat["sign"], shadows=False),
        piece("SpotPaint", (cx, KERB + 0.02, z0 + 6.5), (4, 0.02, 5), mat["marker"], solid=False, shadows=False),
    ]
    spot = marker("oficinaPlace", (cx, KERB, z0 + 6.5), 180)
    rest = lots(rng, (x0 + PAVEMENT, x1 - PAVEMENT, back + 3, z1 - PAVEMENT), 3, max_split=2)
    return [group(name, parts), spot], rest
