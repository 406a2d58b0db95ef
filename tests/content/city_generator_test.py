"""The riding-map generator: a seed always gives the same files, another seed
another city, and any seed gives a city that holds what the game needs, with
every place a bike is put or sent out in the open."""
import math
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "tools"))

import city_layout  # noqa: E402
import harbour_layout  # noqa: E402
import make_city_scenes  # noqa: E402


def children(doc, name):
    """The children of the root object `name`; none when the map has no such object."""
    return next((o.get("children", []) for o in doc["objects"] if o["name"] == name), [])


def footprints(doc, group, skip=()):
    """(x0, x1, z0, z1, top) of the solid, unrotated boxes of a group."""
    out = []
    for o in children(doc, group):
        if "scale" not in o or any(o["name"].endswith(s) for s in skip):
            continue
        (x, y, z), (w, h, d) = o["position"], o["scale"]
        out.append((x - w / 2, x + w / 2, z - d / 2, z + d / 2, y + h / 2))
    return out


def places(doc):
    spawns = [(o["name"], o["position"]) for o in children(doc, "SpawnPoints")]
    points = [(o["name"], o["position"]) for g in ("GetPoints", "DeliverPoints") for o in children(doc, g)]
    spot = [(o["name"], o["position"]) for o in children(doc, "Workshop") if o["name"] == "oficinaPlace"]
    return spawns, points, spot


class SameSeedSameCity(unittest.TestCase):
    def test_every_file_is_the_same_for_the_same_seeds(self):
        self.assertEqual(make_city_scenes.generated(), make_city_scenes.generated())

    def test_another_seed_gives_another_city(self):
        a, b = city_layout.build(1307), city_layout.build(1308)
        self.assertNotEqual(footprints(a, "Buildings"), footprints(b, "Buildings"))
        self.assertNotEqual(harbour_layout.build(5), harbour_layout.build(6))


class WhatACityHolds(unittest.TestCase):
    MAPS = [("city", city_layout.build, seed) for seed in (city_layout.SEED, 1, 42, 99991)] + \
           [("harbour", harbour_layout.build, seed) for seed in (harbour_layout.SEED, 7)]

    def test_each_map_holds_the_game_objects(self):
        for kind, build, seed in self.MAPS:
            with self.subTest(map=kind, seed=seed):
                doc = build(seed)
                names = {o["name"]: o for o in doc["objects"]}
                self.assertEqual(names["Multiplayer"]["tag"], "MultiplayerObj")
                self.assertEqual(names["LoadingScreen"]["tag"], "LoadingScreen")
                if kind == "city":
                    # A room: every player's bike is spawned, none stands in the file.
                    self.assertNotIn("Moto", names)
                    kinds = [c["type"] for c in names["Multiplayer"]["components"]]
                    self.assertIn("RelayConnector", kinds)
                    self.assertEqual(names["Multiplayer"]["components"][0]["fields"]["playerTemplate"], "player")
                else:
                    self.assertEqual(names["Moto"]["template"], "moto")
                for o in ("PoliceCar", "Main Camera", "MinimapCamera", "SkyCycle", "Tricks", "Lamps"):
                    self.assertIn(o, names)
                spawns, points, spot = places(doc)
                self.assertGreaterEqual(len(spawns), 8)
                self.assertTrue(all(o.get("tag") == "Spawner" for o in children(doc, "SpawnPoints")))
                self.assertGreaterEqual(len(points), 14)
                self.assertEqual(len(spot), 1)
                tricks = [o["name"] for o in children(doc, "Tricks")]
                self.assertIn("HalfPipe", tricks)
                self.assertGreaterEqual(sum(t.startswith("Kicker") for t in tricks), 2)
                # The places are spread over the map, not bunched in a corner.
                xs = [p[0] for _, p in spawns + points]
                zs = [p[2] for _, p in spawns + points]
                self.assertGreater(max(xs) - min(xs), 150)
                self.assertGreater(max(zs) - min(zs), 100)

    def test_the_city_has_varied_buildings_a_ring_road_parks_and_lamps(self):
        for seed in (city_layout.SEED, 1, 42, 99991):
            with self.subTest(seed=seed):
                doc = city_layout.build(seed)
                buildings = [o for o in children(doc, "Buildings") if not o["name"].endswith("Roof")]
                self.assertGreaterEqual(len(buildings), 40)
                heights = [o["scale"][1] for o in buildings]
                self.assertGreater(max(heights) / min(heights), 3)
                looks = {o["components"][1]["fields"]["materials"][0]["name"] for o in buildings}
                self.assertGreaterEqual(len(looks), 6)
                roads = [o["name"] for o in children(doc, "Roads")]
                self.assertEqual(sum(r.startswith("Ring") and "Stripe" not in r for r in roads), 8)
                self.assertGreaterEqual(len(children(doc, "Nature")), 20)
                self.assertGreaterEqual(len(children(doc, "Lamps")), 60)
                self.assertTrue(any(o["name"].endswith("Pond") for o in children(doc, "Nature")))

    def test_places_are_in_the_open_and_apart(self):
        for kind, build, seed in self.MAPS:
            with self.subTest(map=kind, seed=seed):
                doc = build(seed)
                solid = footprints(doc, "Buildings") + footprints(doc, "Containers")
                for group in ("Lamps", "Nature"):
                    for o in children(doc, group):
                        if "components" in o:  # a lamp or tree root: its collider is round its position
                            x, _, z = o["position"]
                            solid.append((x - 0.5, x + 0.5, z - 0.5, z + 0.5, 99))
                spawns, points, spot = places(doc)
                for name, (x, y, z) in spawns + points + spot:
                    for x0, x1, z0, z1, top in solid:
                        inside = x0 - 1 < x < x1 + 1 and z0 - 1 < z < z1 + 1
                        self.assertFalse(inside and top > y + 0.3, f"{name} at {x}, {z} is inside or beside a solid")
                for i, (a, pa) in enumerate(spawns):
                    for b, pb in spawns[i + 1:]:
                        self.assertGreater(math.dist(pa, pb), 15, f"{a} and {b} are too close")


if __name__ == "__main__":
    unittest.main()
