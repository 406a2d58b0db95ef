"""Drawn pieces shared by the vehicle generators: materials, primitive shapes,
wheels and lamps, in the object format of content/templates.

Every piece is an object with a MeshRenderer of one engine primitive (box,
cylinder, sphere, capsule, torus). Paintable pieces get a material of their
own name, so each is its own paint slot; lamps get a material whose emission
makes them glow (or, for the signal lamps, would glow once the blinker
switches the emission on).
"""
import math

# Colours used across the models.
BLACK = (0.04, 0.04, 0.045)
RUBBER = (0.06, 0.06, 0.06)
DARK_METAL = (0.18, 0.18, 0.2)
METAL = (0.62, 0.63, 0.66)
CHROME = (0.85, 0.86, 0.9)
GLASS = (0.08, 0.12, 0.16)
PLATE = (0.95, 0.95, 0.9)
AMBER = (1.0, 0.55, 0.05)

# Lamp emission colours: the headlight a warm white, the tail a dim red the brake light brightens.
HEADLIGHT_GLOW = (1.0, 0.95, 0.8)
TAIL_GLOW = (0.6, 0.02, 0.02)
# The blinker sets its own (much brighter) orange; this is what a lamp shows if lit by anything else.
SIGNAL_GLOW = (1.0, 0.5, 0.0)


def r4(v):
    return [round(c, 4) + 0.0 for c in v]


def material(name, rgb, glow=None, glowing=True):
    """A shared material called `name`; `glow` gives it an emission colour, on when `glowing`."""
    m = {"name": name, "color": [round(rgb[0], 4), round(rgb[1], 4), round(rgb[2], 4), 1]}
    if glow is not None:
        m["emission"] = bool(glowing)
        m["emissionColor"] = [glow[0], glow[1], glow[2], 1]
    return m


def part(name, mesh, position, scale, mat, euler=(0, 0, 0), children=None, shadows=True, active=None):
    """A drawn piece with no physics. `mat` is a material (see material())."""
    o = {"name": name, "position": r4(position)}
    if active is not None:
        o["active"] = active
    if any(abs(c) > 1e-9 for c in euler):
        o["euler"] = r4(euler)
    o["scale"] = r4(scale)
    fields = {"mesh": mesh, "materials": [mat]}
    if not shadows:
        fields["castShadows"] = False
    o["components"] = [{"type": "MeshRenderer", "fields": fields}]
    if children:
        o["children"] = children
    return o


def group(name, position=(0, 0, 0), children=(), euler=(0, 0, 0), active=None):
    """An empty object holding pieces (a pivot, or an outfit variant switched as one)."""
    o = {"name": name, "position": r4(position)}
    if any(abs(c) > 1e-9 for c in euler):
        o["euler"] = r4(euler)
    if active is not None:
        o["active"] = active
    if children:
        o["children"] = list(children)
    return o


def rod(name, start, end, thickness, mat):
    """A cylinder from `start` to `end` (a frame tube, a fork leg, an exhaust pipe)."""
    d = [end[i] - start[i] for i in range(3)]
    length = math.sqrt(sum(c * c for c in d))
    mid = [(start[i] + end[i]) / 2 for i in range(3)]
    # The cylinder stands along y: pitch it over towards z, then yaw it round.
    horizontal = math.hypot(d[0], d[2])
    pitch = math.degrees(math.atan2(horizontal, d[1]))
    yaw = math.degrees(math.atan2(d[0], d[2])) if horizontal > 1e-9 else 0.0
    return part(name, "cylinder", mid, (thickness, length / 2, thickness), mat, euler=(pitch, yaw, 0))


def lamp(name, mesh, position, scale, owner, kind, euler=(0, 0, 0)):
    """A light: kind "head", "tail", "signal" or a siren's "red" and "blue"; the
    material is `owner`/`name`, so each lamp is its own slot."""
    lens = {"head": ((1.0, 0.98, 0.9), HEADLIGHT_GLOW, True),
            "tail": ((0.7, 0.05, 0.05), TAIL_GLOW, True),
            "signal": (AMBER, SIGNAL_GLOW, False),
            "red": ((0.9, 0.05, 0.05), (1.0, 0.05, 0.05), True),
            "blue": ((0.05, 0.2, 0.95), (0.1, 0.3, 1.0), True)}[kind]
    return part(name, mesh, position, scale, material(owner + "/" + name, lens[0], lens[1], lens[2]), euler=euler,
                shadows=False)


def wheel_parts(owner, radius, width, rim_rgb, spokes=3, tyre_tube=None, disc=False):
    """A wheel turning about x, centred on its object: tyre, rim, hub and spokes.
    `tyre_tube` is the ring's tube across as a share of its diameter (None: the fat default)."""
    d = 2 * radius
    tube = tyre_tube if tyre_tube is not None else 0.25
    tyre_mesh = "torus" if tyre_tube is None else "torus:%g" % tyre_tube
    tyre_mat = material(owner + "/Tyre", RUBBER)
    rim_mat = material(owner + "/Rim", rim_rgb)
    rim_d = d * (1 - 2 * tube) + 0.02
    parts = [
        # The ring lies in x-z; rolled onto its side it turns about x like the wheel.
        part("Tyre", tyre_mesh, (0, 0, 0), (d, width / tube, d), tyre_mat,
             euler=(0, 0, 90)),
        part("RimBand", "cylinder", (0, 0, 0), (rim_d, width * 0.3, rim_d), rim_mat, euler=(0, 0, 90)),
        part("Hub", "cylinder", (0, 0, 0), (0.12, width * 0.6, 0.12), material(owner + "/Hub", METAL),
             euler=(0, 0, 90)),
    ]
    for i in range(spokes):
        parts.append(part("Spoke%d" % i, "box", (0, 0, 0), (width * 0.35, rim_d * 0.98, 0.03 if spokes > 4 else 0.06),
                          rim_mat, euler=(180.0 * i / spokes, 0, 0)))
    if disc:
        parts.append(part("BrakeDisc", "cylinder", (width * 0.45, 0, 0), (radius * 1.1, 0.006, radius * 1.1),
                          material(owner + "/BrakeDisc", CHROME), euler=(0, 0, 90)))
    return parts
