"""The drawn bikes: what hangs on the physics layout of make_bike_templates.py.

Three looks share the layout: "sport" (full fairing, clip-on bars), "street"
(naked, round headlight on the bars, upright bars) and "pedal" (a bicycle of
thin tubes with a crank). None of these pieces collides or weighs anything.
Paintable pieces (listed in PAINTABLE) each have their own material,
"<Bike>/<Piece>", so each is one paint slot (material index 0).

Coordinates are the bike's: x right, y up, z forward, the axles at y = 0.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_rider_templates as rider_parts  # noqa: E402
import rider_on_bike  # noqa: E402
from model_parts import (BLACK, CHROME, DARK_METAL, GLASS, METAL, PLATE, RUBBER, group, lamp, material,  # noqa: E402
                         part, rod, wheel_parts)

# The pieces the workshop can paint, by look.
PAINTABLE = {
    "sport": ["Body", "Tank", "Fairing", "TailSection", "FrontFender"],
    "street": ["Body", "Tank", "TailSection", "FrontFender", "HeadlightShell"],
    "pedal": ["Body", "DownTube", "SeatTube", "LeftSeatStay", "RightSeatStay", "LeftTube", "RightTube"],
}


# Where each motorbike's silencer ends, behind and above its start: the smoke leaves here.
EXHAUST_TIP = {"sport": (0.16, 0.22, -0.55), "street": (0.18, 0.12, -0.72)}


def check_paint_slots(s, root):
    """Fails the generator when a paintable piece is missing or shares its material."""
    found = {}

    def walk(o):
        for c in o.get("components", []):
            if c["type"] == "MeshRenderer":
                found.setdefault(o["name"], []).append(c["fields"]["materials"][0]["name"])
        for child in o.get("children", []):
            walk(child)
    walk(root)
    for piece in PAINTABLE[s["look"]]:
        if found.get(piece) != [s["name"] + "/" + piece]:
            sys.exit("%s: paintable piece %s wants one object with the material %s/%s, has %s"
                     % (s["name"], piece, s["name"], piece, found.get(piece)))


def seat_point(s):
    """Where the rider object sits: a little behind the front of the seat's top."""
    sx, sy, sz = s["seatPosition"]
    return (0, sy + s["seatSize"][1] / 2, sz + 0.18)


def grips(s):
    """The ends of the handlebar in the bike's frame, where the hands hold it."""
    hx, hy, hz = s["steeringHead"]
    half = s["barWidth"] / 2 - 0.03
    rise = s.get("barRise", 0.12)
    return {"Left": (-half, hy + rise, hz - 0.05), "Right": (half, hy + rise, hz - 0.05)}


def pedal_points(s):
    """The pedals at rest (crank level, the left one forward), in the bike's frame."""
    cx, cy, cz = pedal_centre(s)
    return {"Left": (-0.1, cy, cz + 0.17), "Right": (0.1, cy, cz - 0.17)}


def pedal_centre(s):
    return (0, 0.05, (s["rearAxleZ"] + s["frontAxleZ"]) / 2 - 0.1)


def rider(s):
    """The seated rider, a child of the bike, on the seat with hands on the grips,
    and the targets it leaves on the handlebar and the frame: (rider, handle_targets, frame_targets)."""
    ground = -s["wheelRadius"]
    if s["look"] == "pedal":
        # Seated high, the rider's foot finds the road only with the bicycle leant well over onto it.
        ground += 0.25
    pegs = pedal_points(s) if s["look"] == "pedal" else None
    return rider_on_bike.mounted_rider(s, seat_point(s), grips(s), ground, pegs)


def paint(s, piece, rgb=None):
    return material(s["name"] + "/" + piece, rgb or s["paintRgb"])


def wheel(s, label, width):
    """A drawn wheel: the object the controller spins, with a Rim the tyre and spokes hang on."""
    look = s["look"]
    if look == "pedal":
        parts = wheel_parts(s["name"] + "/" + label, s["wheelRadius"], width, METAL, spokes=9, tyre_tube=0.08)
    else:
        parts = wheel_parts(s["name"] + "/" + label, s["wheelRadius"], width,
                            s.get("rimRgb", DARK_METAL), spokes=3, disc=True)
    return {"name": label, "children": [{"name": "Rim", "children": parts}]}


def handle_parts(s):
    """Pieces that turn with the steering (children of Handles, placed at the steering head)."""
    name, look = s["name"], s["look"]
    rise = s.get("barRise", 0.12)
    half = s["barWidth"] / 2
    bar_rgb = (0.15, 0.15, 0.15) if look != "street" else CHROME
    out = [
        part("Bar", "cylinder", (0, rise, -0.05), (0.04 if look != "pedal" else 0.03, half, 0.04), material(
            name + "/Bar", bar_rgb), euler=(0, 0, 90)),
        part("LeftGrip", "cylinder", (-(half - 0.05), rise, -0.05), (0.05, 0.06, 0.05),
             material(name + "/Grips", RUBBER), euler=(0, 0, 90)),
        part("RightGrip", "cylinder", (half - 0.05, rise, -0.05), (0.05, 0.06, 0.05),
             material(name + "/Grips", RUBBER), euler=(0, 0, 90)),
    ]
    if look == "pedal":
        out += [
            rod("Stem", (0, 0, 0), (0, rise, -0.05), 0.035, material(name + "/Stem", METAL)),
            lamp("Headlight", "sphere", (0, rise - 0.07, 0.03), (0.06, 0.05, 0.05), name, "head"),
            lamp("LeftSignal", "box", (-half - 0.01, rise, -0.05), (0.02, 0.03, 0.03), name, "signal"),
            lamp("RightSignal", "box", (half + 0.01, rise, -0.05), (0.02, 0.03, 0.03), name, "signal"),
        ]
    else:
        out.append(part("TopClamp", "box", (0, rise - 0.03, -0.02), (0.24, 0.03, 0.1),
                        material(name + "/Clamp", METAL)))
    if look == "street":
        out += [
            rod("Riser", (0, 0.0, -0.02), (0, rise, -0.05), 0.05, material(name + "/Clamp", METAL)),
            part("HeadlightShell", "sphere", (0, -0.08, 0.16), (0.22, 0.22, 0.16), paint(s, "HeadlightShell")),
            lamp("Headlight", "cylinder", (0, -0.08, 0.235), (0.17, 0.01, 0.17), name, "head", euler=(90, 0, 0)),
            part("Clocks", "cylinder", (0, 0.08, 0.02), (0.13, 0.025, 0.13), material(name + "/Clocks", BLACK),
                 euler=(-60, 0, 0)),
            lamp("FrontLeftSignal", "sphere", (-0.17, -0.06, 0.12), (0.05, 0.05, 0.07), name, "signal"),
            lamp("FrontRightSignal", "sphere", (0.17, -0.06, 0.12), (0.05, 0.05, 0.07), name, "signal"),
        ]
    for side, sx in (("Left", -1), ("Right", 1)):
        if look != "pedal":
            stalk_from, stalk_to = (sx * (half - 0.12), rise, -0.05), (sx * (half - 0.05), rise + 0.16, 0)
            out.append(rod(side + "MirrorStalk", stalk_from, stalk_to, 0.015, material(name + "/Mirror", BLACK)))
            out.append(part(side + "Mirror", "box", (sx * (half - 0.05), rise + 0.17, 0), (0.1, 0.06, 0.02),
                            material(name + "/Mirror", BLACK)))
    return out


def fork_parts(s):
    """The fork legs (children of Fork, halfway between the steering head and the front axle)."""
    name, look = s["name"], s["look"]
    hx, hy, hz = s["steeringHead"]
    zf = s["frontAxleZ"]
    # The Fork object sits midway; its legs run from the axle up to the head.
    bottom = (0, -hy / 2, (zf - hz) / 2)
    top = (0, hy / 2, (hz - zf) / 2)
    spread = 0.09 if look != "pedal" else 0.05
    leg = {"sport": (0.85, 0.65, 0.15), "street": METAL, "pedal": s["paintRgb"]}[look]
    leg_mat = paint(s, "LeftTube") if look == "pedal" else material(name + "/ForkLegs", leg)
    out = [
        rod("LeftTube", (-spread, bottom[1], bottom[2]), (-spread, top[1], top[2]), 0.05 if look != "pedal" else 0.025,
            leg_mat),
        rod("RightTube", (spread, bottom[1], bottom[2]), (spread, top[1], top[2]), 0.05 if look != "pedal" else 0.025,
            paint(s, "RightTube") if look == "pedal" else leg_mat),
    ]
    if look != "pedal":
        r = s["wheelRadius"]
        out.append(part("FrontFender", "box", (0, bottom[1] + r + 0.05, bottom[2] + 0.02), (0.16, 0.03, 0.42),
                        paint(s, "FrontFender"), euler=(-8, 0, 0)))
    return out


def footpegs(s, name):
    seat = seat_point(s)
    pose = rider_parts.world_pose(rider_parts.RIDING)
    out = []
    for side in ("Left", "Right"):
        fx, fy, fz = pose[side + "Foot"][0]
        at = (fx + (-0.03 if side == "Left" else 0.03), seat[1] + fy - 0.05, seat[2] + fz)
        out.append(part(side + "Peg", "cylinder", at, (0.03, 0.06, 0.03), material(name + "/Pegs", METAL),
                        euler=(0, 0, 90)))
    return out


def frame_parts(s):
    """Pieces fixed to the frame (children of the bike root)."""
    return {"sport": sport_frame, "street": street_frame, "pedal": pedal_frame}[s["look"]](s)


def motor_frame(s):
    """What the two motorbikes share: seat, frame rails, engine, tail lamp, plate and rear signals."""
    name = s["name"]
    hx, hy, hz = s["steeringHead"]
    px, py, pz = s["swingarmPivot"]
    rail = material(name + "/Frame", s["frameRgb"])
    engine = material(name + "/Engine", DARK_METAL)
    tail_z = s["tailZ"]
    out = [
        part("Seat", "box", s["seatPosition"], s["seatSize"], material(name + "/Seat", (0.07, 0.07, 0.07))),
        rod("LeftRail", (-0.08, hy - 0.04, hz - 0.05), (-0.12, py + 0.08, pz + 0.04), 0.06, rail),
        rod("RightRail", (0.08, hy - 0.04, hz - 0.05), (0.12, py + 0.08, pz + 0.04), 0.06, rail),
        part("Engine", "box", (0, 0.14, 0.14), (0.3, 0.3, 0.42), engine),
        part("Cylinders", "box", (0, 0.36, 0.3), (0.27, 0.16, 0.2), material(name + "/Cylinders", METAL),
             euler=(-20, 0, 0)),
        part("Sump", "cylinder", (0, 0.0, 0.18), (0.22, 0.13, 0.22), engine, euler=(0, 0, 90)),
        lamp("TailLight", "box", (0, s["tailY"], tail_z - 0.02), (0.14, 0.05, 0.03), name, "tail"),
        rod("PlateHolder", (0, s["tailY"] - 0.02, tail_z), (0, s["tailY"] - 0.16, tail_z - 0.12), 0.03,
            material(name + "/PlateHolder", BLACK)),
        part("NumberPlate", "box", (0, s["tailY"] - 0.22, tail_z - 0.14), (0.2, 0.13, 0.01),
             material(name + "/NumberPlate", PLATE), euler=(-15, 0, 0)),
        part("PlateText", "box", (0, s["tailY"] - 0.22, tail_z - 0.146), (0.15, 0.04, 0.004),
             material(name + "/PlateText", (0.05, 0.05, 0.1)), euler=(-15, 0, 0)),
        lamp("RearLeftSignal", "box", (-0.13, s["tailY"] - 0.09, tail_z - 0.06), (0.06, 0.03, 0.04), name, "signal"),
        lamp("RearRightSignal", "box", (0.13, s["tailY"] - 0.09, tail_z - 0.06), (0.06, 0.03, 0.04), name, "signal"),
    ]
    return out + footpegs(s, name)


def sport_frame(s):
    name = s["name"]
    hx, hy, hz = s["steeringHead"]
    return motor_frame(s) + [
        part("Body", "capsule", (0, 0.28, 0.16), (0.34, 0.3, 0.32), paint(s, "Body"), euler=(90, 0, 0)),
        part("Tank", "capsule", (0, 0.62, 0.22), (0.32, 0.2, 0.24), paint(s, "Tank"), euler=(90, 0, 0)),
        part("Fairing", "sphere", (0, hy - 0.06, hz + 0.14), (0.38, 0.36, 0.46), paint(s, "Fairing")),
        part("Windscreen", "box", (0, hy + 0.2, hz + 0.07), (0.28, 0.02, 0.26), material(name + "/Windscreen", GLASS),
             euler=(55, 0, 0)),
        lamp("Headlight", "sphere", (0, hy - 0.05, hz + 0.33), (0.2, 0.08, 0.1), name, "head"),
        lamp("FrontLeftSignal", "box", (-0.2, hy - 0.08, hz + 0.22), (0.05, 0.03, 0.06), name, "signal"),
        lamp("FrontRightSignal", "box", (0.2, hy - 0.08, hz + 0.22), (0.05, 0.03, 0.06), name, "signal"),
        part("TailSection", "box", (0, 0.66, -0.6), (0.22, 0.14, 0.42), paint(s, "TailSection"), euler=(10, 0, 0)),
        rod("Header", (0.06, 0.05, 0.35), (0.1, -0.14, 0.0), 0.06, material(name + "/Exhaust", CHROME)),
        rod("Exhaust", (0.1, -0.14, 0.02), EXHAUST_TIP["sport"], 0.12, material(name + "/Muffler", DARK_METAL)),
    ]


def street_frame(s):
    name = s["name"]
    return motor_frame(s) + [
        part("Body", "box", (0, 0.42, -0.16), (0.28, 0.22, 0.32), paint(s, "Body")),
        part("Tank", "capsule", (0, 0.64, 0.2), (0.36, 0.21, 0.28), paint(s, "Tank"), euler=(90, 0, 0)),
        part("TankStripe", "capsule", (0, 0.645, 0.2), (0.08, 0.212, 0.285), material(name + "/TankStripe", PLATE),
             euler=(90, 0, 0)),
        part("TailSection", "box", (0, 0.64, -0.6), (0.22, 0.1, 0.32), paint(s, "TailSection"), euler=(6, 0, 0)),
        part("Radiator", "box", (0, 0.3, 0.44), (0.3, 0.26, 0.04), material(name + "/Radiator", BLACK),
             euler=(-15, 0, 0)),
        rod("Header", (0.06, 0.2, 0.38), (0.12, -0.14, 0.1), 0.06, material(name + "/Exhaust", CHROME)),
        rod("Exhaust", (0.13, -0.13, 0.12), EXHAUST_TIP["street"], 0.11, material(name + "/Exhaust", CHROME)),
    ]


def pedal_frame(s):
    name = s["name"]
    hx, hy, hz = s["steeringHead"]
    cx, cy, cz = pedal_centre(s)
    sx, sy, sz = s["seatPosition"]
    seat_top = (0, sy - 0.14, sz + 0.06)
    axle = (0, 0, s["rearAxleZ"])
    return [
        rod("Body", seat_top, (0, hy - 0.04, hz - 0.02), 0.04, paint(s, "Body")),
        rod("DownTube", (0, hy - 0.12, hz), (0, cy, cz), 0.045, paint(s, "DownTube")),
        rod("SeatTube", (0, cy, cz), seat_top, 0.04, paint(s, "SeatTube")),
        rod("SeatPost", seat_top, (0, sy - 0.02, sz + 0.02), 0.028, material(name + "/SeatPost", METAL)),
        part("Seat", "box", s["seatPosition"], s["seatSize"], material(name + "/Seat", (0.07, 0.07, 0.07))),
        rod("LeftSeatStay", (-0.02, seat_top[1], seat_top[2]), (-0.06, axle[1], axle[2]), 0.02, paint(s, "LeftSeatStay")),
        rod("RightSeatStay", (0.02, seat_top[1], seat_top[2]), (0.06, axle[1], axle[2]), 0.02, paint(s, "RightSeatStay")),
        rod("ChainTop", (0.06, cy + 0.1, cz), (0.06, 0.04, axle[2]), 0.008, material(name + "/Chain", DARK_METAL)),
        rod("ChainBottom", (0.06, cy - 0.1, cz), (0.06, -0.04, axle[2]), 0.008, material(name + "/Chain", DARK_METAL)),
        part("Sprocket", "cylinder", (0.06, 0, axle[2]), (0.09, 0.005, 0.09), material(name + "/Sprocket", METAL),
             euler=(0, 0, 90)),
        part("RearRack", "box", (0, sy - 0.1, axle[2] + 0.05), (0.14, 0.015, 0.3), material(name + "/Rack", BLACK)),
        lamp("TailLight", "box", (0, sy - 0.12, axle[2] - 0.11), (0.08, 0.04, 0.02), name, "tail"),
        lamp("RearLeftSignal", "box", (-0.07, sy - 0.12, axle[2] - 0.1), (0.025, 0.025, 0.02), name, "signal"),
        lamp("RearRightSignal", "box", (0.07, sy - 0.12, axle[2] - 0.1), (0.025, 0.025, 0.02), name, "signal"),
        part("NumberPlate", "box", (0, sy - 0.19, axle[2] - 0.1), (0.12, 0.07, 0.006),
             material(name + "/NumberPlate", PLATE)),
    ]


def pedals(s):
    """The crank with its pedals and chain ring, level at rest; spun by its own component."""
    name = s["name"]
    crank = material(name + "/Crank", (0.2, 0.2, 0.2))
    return group("Pedals", pedal_centre(s), euler=(90, 0, 0), children=[
        part("Crank", "box", (0, 0, 0), (0.02, 0.34, 0.04), crank),
        part("LeftPedal", "box", (-0.1, 0.17, 0), (0.1, 0.02, 0.06), crank),
        part("RightPedal", "box", (0.1, -0.17, 0), (0.1, 0.02, 0.06), crank),
        part("ChainRing", "cylinder", (0.06, 0, 0), (0.2, 0.005, 0.2), material(name + "/ChainRing", METAL),
             euler=(0, 0, 90)),
        part("BottomBracket", "cylinder", (0, 0, 0), (0.05, 0.07, 0.05), material(name + "/Hub", METAL),
             euler=(0, 0, 90)),
    ])


def rider_screen(s):
    """The rider's own screen ("Canvas CAMERA"): the rev gauge, a bar and the speed."""
    name = s["name"]
    path = name + "/Canvas CAMERA/RevGauge"

    def rect(anchor_min, anchor_max, size, position=(0, 0), pivot=(0.5, 0.5)):
        return {"type": "RectLayout", "fields": {"anchorMin": list(anchor_min), "anchorMax": list(anchor_max),
                                                 "pivot": list(pivot), "anchoredPosition": list(position),
                                                 "extraSize": list(size)}}

    gauge = {
        "name": "RevGauge",
        "components": [
            # Low in the middle, like a dashboard, above the signal buttons and clear of the corner buttons.
            rect((0.5, 0), (0.5, 0), (210, 58), (0, 100), (0.5, 0)),
            {"type": "Image", "fields": {"color": [0.05, 0.05, 0.07, 0.6], "pressable": False}},
            {"type": "RPMIndicator", "fields": {"rb": name, "rpmImage": path + "/Bar", "painel": path + "/Speed",
                                                "maxSpeed": s["gaugeMaxSpeed"], "multiplier": 3.6}},
        ],
        "children": [
            {"name": "Bar", "components": [
                rect((0, 0), (1, 0), (-16, 10), (0, 8), (0.5, 0)),
                {"type": "Image", "fields": {"color": [1, 0.45, 0.05, 0.95], "filled": True,
                                             "fillShape": "horizontal", "fillAmount": 0, "pressable": False}}]},
            {"name": "Speed", "components": [
                rect((0, 1), (0.68, 1), (0, 36), (0, -2), (0.5, 1)),
                {"type": "Text", "fields": {"text": "0", "fontSize": 30, "color": [1, 1, 1, 1],
                                            "alignment": "right", "pressable": False}}]},
            {"name": "Unit", "components": [
                rect((0.68, 1), (1, 1), (0, 36), (6, -8), (0.5, 1)),
                {"type": "Text", "fields": {"text": "km/h", "fontSize": 16, "color": [0.8, 0.8, 0.8, 1],
                                            "alignment": "left", "pressable": False}}]},
        ],
    }
    return {"name": "Canvas CAMERA", "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "scaleWithScreen": True,
                                      "heightWeight": 0.5, "sortOrder": 1}},
        rect((0, 0), (1, 1), (0, 0)),
        rider_on_bike.camera_switch(s),
    ], "children": [gauge]}


def pedal_spinner(s):
    """The pedals turn with the distance ridden: one turn of the crank per `metresPerCrankTurn`."""
    return {"type": "PedalarBike", "fields": {"rb": s["name"], "rotationAxis": [1, 0, 0],
                                              "rotationSpeedMultiplier": round(360 / s["metresPerCrankTurn"], 3)}}
