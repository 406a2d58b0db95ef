"""CytyPlay: a downtown street grid inside one ring road, by day.

The grid's blocks are pavement slabs carrying buildings (taller towards the
centre), two parks and the workshop; between the grid and the ring lies a
green belt with trees, the trick park (half-pipe and kickers) and more
kickers; the grid's streets run on as spokes to the ring."""
import math

import riding_kit as kit
from city_parts import Rng, group, half_pipe, kicker, lamp, paint, piece, tree, vec
from street_grid import (ASPHALT_Y, GRASS_TOP, KERB, STRIPE_Y, Grid, along_yaw, building, building_lots,
                         delivery_spots, kerb_lamps, ring_segments, road_piece, slab, spawn, street_pieces,
                         street_spawns)

SEED = 1307
P = "City"  # material names start with the map's prefix, so that maps never share a material by accident

WALL_COLOURS = [(0.86, 0.80, 0.70), (0.70, 0.76, 0.84), (0.90, 0.64, 0.50), (0.64, 0.70, 0.62),
                (0.94, 0.90, 0.80), (0.58, 0.61, 0.70), (0.82, 0.58, 0.56), (0.97, 0.96, 0.93)]
FACADES = (("Low", 14), ("Mid", 30), ("Tall", 1e9))  # facade picture by building height

MAT = {
    "grass": paint(P + "Grass", (0.36, 0.52, 0.30)),
    "park": paint(P + "ParkGrass", (0.32, 0.58, 0.30)),
    "asphalt": paint(P + "Asphalt", (0.20, 0.21, 0.23)),
    "stripe": paint(P + "Stripe", (0.92, 0.90, 0.80)),
    "pavement": paint(P + "Pavement", (0.66, 0.65, 0.62)),
    "concrete": paint(P + "Concrete", (0.74, 0.73, 0.70)),
    "ramp": paint(P + "RampPaint", (0.85, 0.55, 0.20)),
    "pipe": paint(P + "PipeWood", (0.72, 0.56, 0.38)),
    "pole": paint(P + "LampPole", (0.22, 0.24, 0.26)),
    "lampHead": paint(P + "LampHead", (1.0, 0.92, 0.70), emission=(1.6, 1.35, 0.8)),
    "trunk": paint(P + "Trunk", (0.40, 0.28, 0.18)),
    "leaves": paint(P + "Leaves", (0.22, 0.46, 0.20)),
    "leavesLight": paint(P + "LeavesLight", (0.38, 0.58, 0.22)),
    "water": paint(P + "PondWater", (0.22, 0.42, 0.60)),
    "roofUnit": paint(P + "RoofUnit", (0.55, 0.56, 0.58)),
    "garage": paint(P + "GarageWall", (0.30, 0.34, 0.40)),
    "garageRoof": paint(P + "GarageRoof", (0.16, 0.17, 0.19)),
    "sign": paint(P + "WorkshopSign", (1.0, 0.55, 0.1), emission=(2.0, 0.9, 0.1)),
    "marker": paint(P + "WorkshopFloor", (0.85, 0.75, 0.20), emission=(0.35, 0.28, 0.02)),
}

SKIES = {
    "SkyManha": {"skyTint": [0.36, 0.56, 0.90, 1], "horizonColor": [0.80, 0.86, 0.94, 1],
                 "groundColor": [0.38, 0.36, 0.33, 1], "exposure": 1.05, "ambient": [0.42, 0.45, 0.52, 1]},
    "SkyTarde": {"skyTint": [0.42, 0.48, 0.78, 1], "horizonColor": [0.98, 0.72, 0.48, 1],
                 "groundColor": [0.36, 0.30, 0.28, 1], "exposure": 0.95, "ambient": [0.45, 0.38, 0.36, 1]},
    "SkyNoite": {"skyTint": [0.03, 0.05, 0.12, 1], "horizonColor": [0.10, 0.12, 0.22, 1],
                 "groundColor": [0.04, 0.04, 0.05, 1], "exposure": 0.6, "ambient": [0.10, 0.11, 0.16, 1]},
}


def wall(rng, height):
    colour = rng.integer(0, len(WALL_COLOURS) - 1)
    kind = next(name for name, top in FACADES if height < top)
    return paint(f"{P}Wall{colour}{kind}", WALL_COLOURS[colour], texture=f"pictures/facade_{kind.lower()}.png")


def park(rng, name, block):
    x0, x1, z0, z1 = block
    out = [slab(name, block, MAT["park"])]
    pw, pd = (x1 - x0) * 0.3, (z1 - z0) * 0.25
    px, pz = (x0 + x1) / 2 + rng.uniform(-4, 4), (z0 + z1) / 2 + rng.uniform(-4, 4)
    out.append(piece(name + "Pond", (px, KERB + 0.03, pz), (pw, 0.04, pd), MAT["water"], solid=False, shadows=False))
    trees, tries = 0, 0
    while trees < 8 and tries < 200:
        tries += 1
        tx, tz = rng.uniform(x0 + 5, x1 - 5), rng.uniform(z0 + 5, z1 - 5)
        if abs(tx - px) < pw / 2 + 3 and abs(tz - pz) < pd / 2 + 3:
            continue
        leaves = MAT["leaves"] if rng.chance(0.6) else MAT["leavesLight"]
        height, crown = rng.uniform(6, 10), rng.uniform(2.8, 4.2)
        out.append(tree(f"{name}Tree{trees}", tx, tz, KERB, height, crown, MAT["trunk"], leaves))
        trees += 1
    return out


def build(seed=SEED):
    rng = Rng(seed)
    g = Grid(rng, 5, 5, (40, 52), 12)
    x0, x1, z0, z1 = g.extent
    ring_pieces, (rx0, rx1, rz0, rz1) = ring_segments(g.extent, 34, 14, 30)
    half_ground = max(-rx0, rx1, -rz0, rz1) + 30
    centre_reach = math.hypot(x1, z1)

    # The streets, the ring and the spokes that join them.
    roads = street_pieces(g, "", MAT["asphalt"], MAT["stripe"])
    for k, (centre, length, yaw) in enumerate(ring_pieces):
        roads.append(road_piece(f"Ring{k}", centre, length, yaw, 14, MAT["asphalt"], y=ASPHALT_Y + 0.002))
        roads.append(piece(f"RingStripe{k}", (centre[0], STRIPE_Y + 0.001, centre[1]), (0.18, 0.02, length - 12),
                           MAT["stripe"], euler=(0, yaw, 0), solid=False, shadows=False))
    for i, x in enumerate(g.xs):
        roads.append(road_piece(f"SpokeN{i}", (x, (z1 + rz1) / 2), rz1 - z1, 0, g.width, MAT["asphalt"]))
        roads.append(road_piece(f"SpokeS{i}", (x, (z0 + rz0) / 2), z0 - rz0, 0, g.width, MAT["asphalt"]))
    for j, z in enumerate(g.zs):
        roads.append(road_piece(f"SpokeE{j}", ((x1 + rx1) / 2, z), rx1 - x1, 90, g.width, MAT["asphalt"]))
        roads.append(road_piece(f"SpokeW{j}", ((x0 + rx0) / 2, z), x0 - rx0, 90, g.width, MAT["asphalt"]))

    # Blocks: two parks, the workshop, and buildings on all the others.
    cells = [(i, j) for i in range(5) for j in range(5) if (i, j) != (2, 2)]
    order = rng.shuffled(cells)
    parks, workshop_cell = set(order[:2]), next(c for c in order[2:] if c[1] in (0, 4) or c[0] in (0, 4))
    blocks, buildings, trees, spot = [], [], [], []
    for i, j, block in g.blocks():
        name = f"Block{i}{j}"
        if (i, j) in parks:
            trees += park(rng, name, block)
            continue
        blocks.append(slab(name, block, MAT["pavement"]))
        placed, block_lots = building_lots(rng, block, MAT, 3, with_workshop=(i, j) == workshop_cell)
        spot += placed
        for n, lot in enumerate(block_lots):
            lx, lz = (lot[0] + lot[1]) / 2, (lot[2] + lot[3]) / 2
            if rng.chance(0.06):
                trees.append(tree(f"{name}Tree{n}", lx, lz, KERB, 7, 3.2, MAT["trunk"], MAT["leaves"]))
                continue
            downtown = max(0.0, 1 - math.hypot(lx, lz) / centre_reach)
            height = rng.uniform(7, 14) + downtown * downtown * rng.uniform(10, 60)
            buildings += building(rng, f"Building{i}{j}_{n}", lot, KERB, height, wall(rng, height), MAT["roofUnit"])

    # The green belt: the trick park south of the grid, kickers, trees.
    tx = (g.xs[1] + g.xs[2]) / 2
    tz = (z0 + rz0 + 7) / 2
    slot_w = g.xs[2] - g.xs[1] - g.width - 2
    tricks = [piece("TrickPad", (tx, ASPHALT_Y + 0.005, tz), (slot_w, 0.1, z0 - rz0 - 9), MAT["concrete"], solid=False,
                    shadows=False),
              half_pipe("HalfPipe", tx, tz, 0, 90, 10, 8, 4, MAT["pipe"]),
              kicker("KickerWest", tx - slot_w / 2 + 5, tz - 4, 0, 0, 4, 6, 1.4, MAT["ramp"]),
              kicker("KickerEast", tx + slot_w / 2 - 5, tz - 4, 0, 0, 4, 6, 1.4, MAT["ramp"]),
              kicker("KickerNorth", (g.xs[3] + g.xs[4]) / 2, (z1 + rz1) / 2 - 6, 0, 0, 5, 8, 2.0, MAT["ramp"]),
              kicker("KickerEastBelt", (x1 + rx1) / 2 - 4, (g.zs[1] + g.zs[2]) / 2, 0, 90, 5, 8, 1.8, MAT["ramp"]),
              kicker("KickerWestBelt", (x0 + rx0) / 2 + 4, (g.zs[3] + g.zs[4]) / 2, 0, -90, 5, 8, 1.8, MAT["ramp"])]
    kept_clear = [(tx, tz, slot_w / 2 + 2, (z0 - rz0) / 2)]
    kept_clear += [(k["position"][0], k["position"][2], 6, 8) for k in tricks[2:]]
    count = 0
    for _ in range(400):
        if count >= 48:
            break
        bx, bz = rng.uniform(rx0 + 10, rx1 - 10), rng.uniform(rz0 + 10, rz1 - 10)
        if x0 - 4 < bx < x1 + 4 and z0 - 4 < bz < z1 + 4:
            continue
        if min(abs(bx - x) for x in g.xs) < 9 or min(abs(bz - z) for z in g.zs) < 9:
            continue
        if any(abs(bx - cx) < w and abs(bz - cz) < d for cx, cz, w, d in kept_clear):
            continue
        leaves = MAT["leaves"] if rng.chance(0.5) else MAT["leavesLight"]
        height, crown = rng.uniform(6, 11), rng.uniform(2.6, 4.4)
        trees.append(tree(f"BeltTree{count}", bx, bz, 0, height, crown, MAT["trunk"], leaves))
        count += 1

    # Lamps on the kerbs and along the inside of the ring.
    lamps = kerb_lamps(g, MAT["pole"], MAT["lampHead"], (1.0, 0.85, 0.6))
    for k, (centre, length, yaw) in enumerate(ring_pieces):
        steps = max(1, int(length // 55))
        for s in range(steps):
            t = -length / 2 + (s + 0.5) * length / steps
            ax, az = along_yaw(yaw, t)
            px, pz = centre[0] + ax, centre[1] + az
            nx, nz = math.cos(math.radians(yaw)), -math.sin(math.radians(yaw))
            if (px + nx) ** 2 + (pz + nz) ** 2 > px ** 2 + pz ** 2:
                nx, nz = -nx, -nz  # towards the centre of the map
            lx, lz = px + nx * 8.2, pz + nz * 8.2
            face = math.degrees(math.atan2(px - lx, pz - lz))
            lamps.append(lamp(f"Lamp{len(lamps)}", lx, lz, 0, face, MAT["pole"], MAT["lampHead"], (1.0, 0.85, 0.6)))

    # Places: spawn points on the right-hand lane of streets spread over the
    # map (the first one starts a long straight north), delivery points on
    # pavements in front of the blocks, the police cars on the ring and in the grid.
    lane = g.width / 4
    spawns = [spawn("Spawner0", g.xs[2] + lane, (g.block_zs[0][0] + g.block_zs[0][1]) / 2 - 8, 0)]
    spawns += street_spawns(rng, g, spawns, 7)
    spawns.append(spawn("Spawner8", (rx0 + rx1) / 2 - 40, rz1 + 3.5, -90))
    spawns.append(spawn("Spawner9", rx1 + 3.5, (rz0 + rz1) / 2 + 30, 0))

    spots = delivery_spots(rng, g, workshop_cell, 20)

    # Three police cars: on the south and north sides of the ring and on a street of the grid.
    police = [kit.police_car(((rx0 + rx1) / 2 + 60, 0, rz0 - 3.5), 90, P),
              kit.police_car(((rx0 + rx1) / 2 - 60, 0, rz1 + 3.5), -90, P, "PoliceCar1"),
              kit.police_car((g.xs[4] - lane, 0, (g.block_zs[3][0] + g.block_zs[3][1]) / 2), 180, P, "PoliceCar2")]
    ground = {"name": "Ground", "position": vec(0, -0.5, 0), "components": [
        {"type": "BoxCollider", "fields": {"size": vec(2 * half_ground, 1, 2 * half_ground)}}], "children": [
        piece("Grass", (0, GRASS_TOP, 0), (2 * half_ground, 1, 2 * half_ground), MAT["grass"], solid=False)]}

    lighting = [kit.sun((48, -35, 0), 1.15), kit.sky_cycle(SKIES, "SkyManha")]
    world = [ground, group("Roads", roads), group("Blocks", blocks), group("Buildings", buildings),
             group("Nature", trees), group("Lamps", lamps), group("Tricks", tricks)]
    places = (spawns, spots[:8], spots[8:], spot)
    return kit.riding_map("CytyPlay", seed, lighting, world, places, police, 900, (0.55, 0.68, 0.85),
                          networked=True)
