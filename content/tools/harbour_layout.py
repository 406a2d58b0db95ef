"""CenaPlay: the harbour district at night.

A quay stands out of dark water: warehouse blocks on a small street grid at
the back, an apron of container stacks and gantry cranes along the water,
piers reaching out with a lighthouse at the end of the longest, boats moored
beside them, and lamps everywhere. Kickers and a half-pipe sit on the apron."""
import riding_kit as kit
from city_parts import Rng, group, half_pipe, kicker, lamp, paint, piece, vec
from street_grid import (ASPHALT_Y, GRASS_TOP, KERB, Grid, building, building_lots, delivery_spots, kerb_lamps,
                         slab, spawn, street_pieces, street_spawns)

SEED = 2718
P = "Harbour"

SHED_COLOURS = [(0.55, 0.22, 0.18), (0.30, 0.40, 0.52), (0.62, 0.60, 0.55), (0.36, 0.46, 0.38), (0.70, 0.55, 0.30)]
CONTAINER_COLOURS = [(0.70, 0.16, 0.12), (0.12, 0.32, 0.62), (0.18, 0.52, 0.30), (0.85, 0.60, 0.12),
                     (0.55, 0.56, 0.58), (0.85, 0.40, 0.12)]

MAT = {
    "quay": paint(P + "Quay", (0.40, 0.40, 0.42)),
    "seabed": paint(P + "Seabed", (0.10, 0.12, 0.14)),
    "water": paint(P + "Water", (0.04, 0.10, 0.18), emission=(0.0, 0.02, 0.05)),
    "asphalt": paint(P + "Asphalt", (0.17, 0.18, 0.20)),
    "stripe": paint(P + "Stripe", (0.90, 0.80, 0.30)),
    "pavement": paint(P + "Pavement", (0.52, 0.52, 0.50)),
    "wood": paint(P + "PierWood", (0.42, 0.32, 0.22)),
    "ramp": paint(P + "RampPaint", (0.90, 0.70, 0.10)),
    "pole": paint(P + "LampPole", (0.20, 0.21, 0.23)),
    "lampHead": paint(P + "LampHead", (1.0, 0.80, 0.50), emission=(2.2, 1.5, 0.6)),
    "crane": paint(P + "CraneYellow", (0.90, 0.68, 0.10)),
    "hull": paint(P + "BoatHull", (0.12, 0.16, 0.24)),
    "cabin": paint(P + "BoatCabin", (0.90, 0.90, 0.86)),
    "window": paint(P + "LitWindow", (1.0, 0.85, 0.55), emission=(1.4, 1.1, 0.5)),
    "tower": paint(P + "LighthouseWhite", (0.92, 0.92, 0.90)),
    "beacon": paint(P + "Beacon", (1.0, 0.95, 0.70), emission=(3.0, 2.6, 1.4)),
    "roofUnit": paint(P + "RoofUnit", (0.45, 0.46, 0.48)),
    "garage": paint(P + "GarageWall", (0.28, 0.30, 0.36)),
    "garageRoof": paint(P + "GarageRoof", (0.14, 0.15, 0.17)),
    "sign": paint(P + "WorkshopSign", (0.2, 0.8, 1.0), emission=(0.3, 1.6, 2.2)),
    "marker": paint(P + "WorkshopFloor", (0.85, 0.75, 0.20), emission=(0.35, 0.28, 0.02)),
}

SKIES = {
    "SkyManha": {"skyTint": [0.30, 0.42, 0.62, 1], "horizonColor": [0.80, 0.70, 0.62, 1],
                 "groundColor": [0.20, 0.22, 0.24, 1], "exposure": 0.9, "ambient": [0.34, 0.36, 0.42, 1]},
    "SkyTarde": {"skyTint": [0.30, 0.30, 0.55, 1], "horizonColor": [0.95, 0.55, 0.35, 1],
                 "groundColor": [0.22, 0.18, 0.18, 1], "exposure": 0.85, "ambient": [0.36, 0.30, 0.30, 1]},
    "SkyNoite": {"skyTint": [0.02, 0.03, 0.08, 1], "horizonColor": [0.08, 0.10, 0.18, 1],
                 "groundColor": [0.02, 0.02, 0.03, 1], "exposure": 0.55, "ambient": [0.13, 0.14, 0.20, 1]},
}

QUAY = (-170.0, 170.0, -135.0, 70.0)  # x0, x1, z0, z1 of the land


def shed(rng, height):
    i = rng.integer(0, len(SHED_COLOURS) - 1)
    return paint(f"{P}Shed{i}", SHED_COLOURS[i], texture="pictures/facade_low.png")


def crane(name, x, z_land, z_sea):
    legs = [piece(f"Leg{k}", (x + dx, 14, z), (1.2, 28, 1.2), MAT["crane"])
            for k, (dx, z) in enumerate(((-6, z_land), (6, z_land), (-6, z_sea), (6, z_sea)))]
    beams = [piece("Beam", (x, 28.6, (z_land + z_sea) / 2 + 10), (2, 1.6, z_sea - z_land + 32), MAT["crane"]),
             piece("Cross", (x, 24, z_land), (13.2, 1.2, 1.2), MAT["crane"]),
             piece("CrossSea", (x, 24, z_sea), (13.2, 1.2, 1.2), MAT["crane"]),
             piece("Cab", (x, 26.5, z_sea), (3, 2.4, 3), MAT["window"], shadows=False)]
    return group(name, legs + beams)


def boat(name, x, z, length):
    return group(name, [
        piece("Hull", (x, -0.9, z), (5, 2.4, length), MAT["hull"]),
        piece("Cabin", (x, 1.3, z - length * 0.15), (3.6, 2.0, length * 0.35), MAT["cabin"]),
        piece("Windows", (x, 1.5, z - length * 0.15), (3.7, 0.5, length * 0.3), MAT["window"], solid=False,
              shadows=False)])


def build(seed=SEED):
    rng = Rng(seed)
    qx0, qx1, qz0, qz1 = QUAY
    g = Grid(rng, 4, 2, (44, 58), 12, origin=(0, -58))
    x0, x1, z0, z1 = g.extent

    land = [
        {"name": "Quay", "position": vec((qx0 + qx1) / 2, -2, (qz0 + qz1) / 2), "components": [
            {"type": "BoxCollider", "fields": {"size": vec(qx1 - qx0, 4, qz1 - qz0)}}], "children": [
            piece("Surface", (0, GRASS_TOP, 0), (qx1 - qx0, 4, qz1 - qz0), MAT["quay"], solid=False)]},
        # The seabed catches what falls in; it reaches only a little past the
        # quay and the piers, as the navigation mesh bakes it too.
        piece("Seabed", ((qx0 + qx1) / 2, -6, (qz0 + qz1 + 90) / 2), (qx1 - qx0 + 60, 2, qz1 - qz0 + 150),
              MAT["seabed"]),
        piece("Water", (0, -1.45, 40), (640, 0.1, 560), MAT["water"], solid=False, shadows=False),
    ]
    roads = street_pieces(g, "", MAT["asphalt"], MAT["stripe"])
    # The apron road along the water, joined to the grid by its north-south streets.
    apron_z = qz1 - 22
    roads.append(piece("ApronRoad", (0, ASPHALT_Y + 0.002, apron_z), (qx1 - qx0 - 8, 0.1, 12), MAT["asphalt"],
                       solid=False, shadows=False))
    for i, x in enumerate(g.xs):
        roads.append(piece(f"Link{i}", (x, ASPHALT_Y, (z1 + apron_z) / 2), (12, 0.1, apron_z - z1), MAT["asphalt"],
                           solid=False, shadows=False))

    blocks, buildings, spot = [], [], []
    workshop_cell = (rng.integer(0, 3), 0)
    for i, j, block in g.blocks():
        name = f"Block{i}{j}"
        blocks.append(slab(name, block, MAT["pavement"]))
        placed, block_lots = building_lots(rng, block, MAT, 4, 2, with_workshop=(i, j) == workshop_cell)
        spot += placed
        for n, lot in enumerate(block_lots):
            height = rng.uniform(7, 13) if rng.chance(0.8) else rng.uniform(18, 30)
            buildings += building(rng, f"Warehouse{i}{j}_{n}", lot, KERB, height, shed(rng, height), MAT["roofUnit"])

    # Containers in rows between the grid and the apron road, leaving the links clear.
    containers = []
    for row, cz in enumerate((z1 + 8, z1 + 12)):
        cx = qx0 + 12
        while cx < qx1 - 12:
            if min(abs(cx - x) for x in g.xs) < 10:
                cx += 7
                continue
            for level in range(rng.integer(1, 3)):
                colour = rng.integer(0, len(CONTAINER_COLOURS) - 1)
                mat = paint(f"{P}Container{colour}", CONTAINER_COLOURS[colour])
                at = (cx, 1.3 + level * 2.62, cz)
                containers.append(piece(f"Container{len(containers)}", at, (6.1, 2.6, 2.5), mat))
            cx += 6.5

    # Piers out over the water, boats beside them, a lighthouse on the longest.
    piers, lengths = [], []
    for k, px in enumerate((-120, -45, 30, 110)):
        length = rng.integer(40, 80)
        lengths.append(length)
        piers.append(piece(f"Pier{k}", (px, -2, qz1 + length / 2 - 0.5), (14, 4, length + 1), MAT["wood"]))
        piers.append(boat(f"Boat{k}", px + 12, qz1 + length * 0.55, rng.integer(14, 22)))
    far = max(range(4), key=lambda k: lengths[k])
    lx, lz = (-120, -45, 30, 110)[far], qz1 + lengths[far] - 4
    lighthouse = group("Lighthouse", [
        piece("Tower", (lx, 9, lz), (3.2, 9, 3.2), MAT["tower"], mesh="cylinder"),
        piece("Beacon", (lx, 19, lz), (2.2, 2, 2.2), MAT["beacon"], shadows=False),
        {"name": "BeaconLight", "position": vec(lx, 19, lz), "components": [{"type": "Light", "fields": {
            "type": "point", "color": [1, 0.9, 0.6, 1], "intensity": 3, "range": 40, "shadows": "none"}}]}])
    cranes = [crane(f"Crane{k}", x, qz1 - 14, qz1 - 3) for k, x in enumerate((-80, 10, 70))]

    tricks = [kicker("KickerApronWest", qx0 + 25, apron_z + 6.5, 0, 90, 5, 8, 1.8, MAT["ramp"]),
              kicker("KickerApronEast", qx1 - 25, apron_z + 6.5, 0, -90, 5, 8, 1.8, MAT["ramp"]),
              half_pipe("HalfPipe", (x0 + qx0) / 2, (z0 + z1) / 2, 0, 0, 10, 8, 4, MAT["wood"])]

    sodium = (1.0, 0.75, 0.45)
    lamps = kerb_lamps(g, MAT["pole"], MAT["lampHead"], sodium, intensity=2.4)
    for k, x in enumerate(range(int(qx0) + 15, int(qx1) - 10, 30)):
        lamps.append(lamp(f"QuayLamp{k}", x, qz1 - 1.2, 0, 180, MAT["pole"], MAT["lampHead"], sodium, 2.4))
        lamps.append(lamp(f"ApronLamp{k}", x + 15, apron_z - 7.5, 0, 0, MAT["pole"], MAT["lampHead"], sodium, 2.4))

    lane = g.width / 4
    spawns = [spawn("Spawner0", g.xs[1] + lane, (g.block_zs[0][0] + g.block_zs[0][1]) / 2 - 6, 0)]
    spawns += street_spawns(rng, g, spawns, 5)
    spawns.append(spawn("Spawner6", -60, apron_z - 3, 90))
    spawns.append(spawn("Spawner7", 60, apron_z + 3, -90))
    spawns.append(spawn("Spawner8", 30, qz1 + 10, 0))

    spots = delivery_spots(rng, g, workshop_cell, 16)
    pier_ends = [((px - 3, 0, qz1 + lengths[k] - 10), 0) for k, px in enumerate((-120, -45, 30, 110))]

    # Two police cars: one in the warehouse grid, one on the apron road.
    police = [kit.police_car((g.xs[-1] - lane, 0, (z0 + z1) / 2), 180, P),
              kit.police_car((0, 0, apron_z - 3), 90, P, "PoliceCar1")]
    lighting = [kit.sun((35, 150, 0), 0.28, (0.62, 0.70, 1.0)), kit.sky_cycle(SKIES, "SkyNoite")]
    world = [group("Land", land), group("Roads", roads), group("Blocks", blocks), group("Buildings", buildings),
             group("Containers", containers), group("Piers", piers + [lighthouse]), group("Cranes", cranes),
             group("Lamps", lamps), group("Tricks", tricks)]
    places = (spawns, spots[:6] + pier_ends[1::2], spots[6:] + pier_ends[0::2], spot)
    return kit.riding_map("CenaPlay", seed, lighting, world, places, police, 700, (0.03, 0.04, 0.08))
