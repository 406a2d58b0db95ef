"""What the rider wears: the suit, skin, boots and gloves of the body, and the
outfit variants the outfit screens choose between.

Each outfit item is a set of objects named <Kind><index> (Helmet0..2,
Backpack0..2, Trousers0..2), switched on and off as one: the wearer shows the
chosen index and hides the others; index 0 shows by default. Trousers are
drawn on four leg bones, so every leg bone holds its own Trousers0..2 (show
all of one index together). DeliveryBackpack is the delivery jobs' box, off
until a delivery starts.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from model_parts import group, part  # noqa: E402


def m(name, rgb):
    return {"name": name, "color": [rgb[0], rgb[1], rgb[2], 1]}


SUIT = m("RiderSuit", (0.12, 0.16, 0.32))
SKIN = m("RiderSkin", (0.87, 0.70, 0.58))
BOOTS = m("RiderBoots", (0.08, 0.08, 0.08))
GLOVES = m("RiderGloves", (0.15, 0.15, 0.15))
VISOR = m("RiderVisor", (0.05, 0.06, 0.08))

HELMETS = [  # (shell, trim, full face)
    (m("RiderHelmet", (0.80, 0.10, 0.10)), m("RiderHelmetTrim0", (0.95, 0.95, 0.95)), True),
    (m("RiderHelmet1", (0.95, 0.95, 0.97)), m("RiderHelmetTrim1", (0.1, 0.3, 0.85)), True),
    (m("RiderHelmet2", (0.1, 0.1, 0.1)), m("RiderHelmetTrim2", (0.85, 0.65, 0.1)), False),
]
BACKPACKS = [  # (material, size, centre behind the chest)
    (m("RiderBackpack0", (0.1, 0.1, 0.1)), (0.24, 0.26, 0.1), (0, 0.0, -0.15)),
    (m("RiderBackpack1", (0.95, 0.45, 0.05)), (0.26, 0.3, 0.12), (0, 0.0, -0.16)),
    (m("RiderBackpack2", (0.15, 0.4, 0.15)), (0.28, 0.36, 0.14), (0, 0.02, -0.17)),
]
DELIVERY = m("DeliveryBox", (0.85, 0.1, 0.1))
TROUSERS = [  # (upper leg, lower leg): riding trousers, jeans, shorts over bare shins
    (m("RiderTrousers0", (0.1, 0.1, 0.12)),) * 2,
    (m("RiderTrousers1", (0.15, 0.25, 0.5)),) * 2,
    (m("RiderTrousers2", (0.55, 0.5, 0.35)), SKIN),
]
TROUSER_BONES = ("LeftUpLeg", "LeftLeg", "RightUpLeg", "RightLeg")


def shown(i):
    return None if i == 0 else False


def helmet_variants():
    variants = []
    for i, (shell, trim, full_face) in enumerate(HELMETS):
        # An open-face shell sits up and back, off the face.
        at = (0, 0, 0) if full_face else (0, 0.04, -0.03)
        size = (0.26, 0.27, 0.28) if full_face else (0.25, 0.2, 0.26)
        parts = [part("Shell", "sphere", at, size, shell),
                 part("Stripe", "sphere", at, (0.05, size[1] + 0.006, size[2] + 0.006), trim)]
        if full_face:
            parts += [part("Visor", "sphere", (0, 0.0, 0.095), (0.2, 0.09, 0.1), VISOR, euler=(-8, 0, 0)),
                      part("ChinBar", "sphere", (0, -0.085, 0.07), (0.2, 0.08, 0.14), shell)]
        else:
            parts.append(part("Peak", "box", (0, 0.07, 0.1), (0.18, 0.015, 0.09), trim, euler=(-10, 0, 0)))
        variants.append(group("Helmet%d" % i, children=parts, active=shown(i)))
    # The rider code shows and hides "Helmet" as one, whichever variant is worn.
    return group("Helmet", (0, 0.11, 0.0), children=variants)


def backpack_variants():
    out = []
    for i, (mat, size, (x, y, z)) in enumerate(BACKPACKS):
        parts = [part("Pack", "box", (x, y, z), size, mat),
                 part("Pocket", "box", (x, y - size[1] * 0.2, z - size[2] / 2), (size[0] * 0.7, size[1] * 0.4, 0.05),
                      mat)]
        if i == 2:  # a bedroll on top
            parts.append(part("Roll", "cylinder", (x, y + size[1] / 2 + 0.04, z), (0.08, 0.16, 0.08), BOOTS,
                              euler=(0, 0, 90)))
        out.append(group("Backpack%d" % i, children=parts, active=shown(i)))
    # The crash and the camera switch show and hide "Backpack" as one, whichever variant is worn.
    return [group("Backpack", children=out),
            part("DeliveryBackpack", "box", (0, 0.1, -0.28), (0.42, 0.42, 0.36), DELIVERY, active=False)]


def trouser_variants(kind, position, scale, lower):
    """The trousers on one leg bone, in the shape of that bone's part; bare shins are a little slimmer."""
    out = []
    for i, (upper_mat, lower_mat) in enumerate(TROUSERS):
        mat = lower_mat if lower else upper_mat
        size = (scale[0] * 0.85, scale[1], scale[2] * 0.85) if mat is SKIN else scale
        out.append(part("Trousers%d" % i, kind, position, size, mat, active=shown(i)))
    return out


def outfit_children():
    """Outfit objects by the bone that carries them."""
    return {"Head": [helmet_variants()], "Spine2": backpack_variants()}


def outfit_wearers(rider, rider_path):
    """The object that dresses a rider made with outfit_children() as its owner
    chose in the menu: the backpack, helmet and trouser wearers, with the paths
    of the variants they switch (rider_path is the rider's path in its file)."""
    paths = {}

    def walk(o, path):
        paths.setdefault(o["name"], []).append(path)
        for child in o.get("children", []):
            walk(child, path + "/" + child["name"])

    walk(rider, rider_path)
    first = lambda name: paths[name][0]
    legs = [p.rsplit("/", 1)[0] for p in paths["Trousers0"]]
    assert len(legs) == len(TROUSER_BONES), legs
    return {"name": "Outfit", "components": [
        {"type": "CarrMochila", "fields": {"Mochilas": [first("Backpack%d" % i) for i in range(len(BACKPACKS))],
                                           "mocshilaentrega": first("DeliveryBackpack")}},
        {"type": "MeusCapacetes", "fields": {"Capacetes": [first("Helmet%d" % i) for i in range(len(HELMETS))]}},
        {"type": "TrousersWearer", "fields": {"legBones": legs}},
    ]}
