#!/usr/bin/env python3
"""Writes the car templates: the three cars of the car shop
(content/templates/car_hatch.json, car_sedan.json, car_pickup.json) and the
police car (police_car.json).

The cars are drawn only: the showroom turns them on a spot and the police
car's chaser brings its own movement. Each car stands on its wheels with its
root on the ground, facing +z. Paintable pieces (Body, Hood, Roof, BootLid's
Lid) each have their own material "<Car>/<Piece>", one paint slot each; the
lamps glow through their materials' emission. The boot lid hangs on a pivot
object "BootLid" at its hinge, so turning that object opens it.

    python3 content/tools/make_car_templates.py [--check]

--check compares the generated files with the committed ones and fails if they differ.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from generated_files import write_or_check  # noqa: E402
from model_parts import (BLACK, CHROME, GLASS, METAL, PLATE, RUBBER, group, lamp, material, part,  # noqa: E402
                         wheel_parts)

TEMPLATES = os.path.join(HERE, "..", "templates")

# Sizes in metres. The cabin runs from cabinFrom to cabinTo along z (from the
# car's middle); the boot lid is the flat part behind it (or the tailgate of
# an open bed).
HATCH = {
    "name": "CarHatch", "template": "car_hatch",
    "length": 3.9, "width": 1.7, "bodyHeight": 0.62, "bodyBottom": 0.3, "cabinHeight": 0.55,
    "cabinFrom": -1.55, "cabinTo": 0.45, "wheelRadius": 0.31, "wheelbase": 2.45, "paintRgb": (0.95, 0.75, 0.1),
    "roofRgb": (0.95, 0.75, 0.1), "boot": "hatch",
}
SEDAN = {
    "name": "CarSedan", "template": "car_sedan",
    "length": 4.6, "width": 1.8, "bodyHeight": 0.6, "bodyBottom": 0.3, "cabinHeight": 0.52,
    "cabinFrom": -1.05, "cabinTo": 0.75, "wheelRadius": 0.33, "wheelbase": 2.75, "paintRgb": (0.12, 0.35, 0.2),
    "roofRgb": (0.12, 0.35, 0.2), "boot": "boot",
}
PICKUP = {
    "name": "CarPickup", "template": "car_pickup",
    "length": 5.0, "width": 1.9, "bodyHeight": 0.72, "bodyBottom": 0.42, "cabinHeight": 0.62,
    "cabinFrom": -0.55, "cabinTo": 0.95, "wheelRadius": 0.4, "wheelbase": 3.1, "paintRgb": (0.6, 0.08, 0.08),
    "roofRgb": (0.85, 0.85, 0.85), "boot": "bed",
}
# The police car's wheels hang in pairs on "FrontWheels" and "RearWheels", the
# axles its chase spins.
POLICE = dict(SEDAN, name="PoliceCar", template="police_car", paintRgb=(0.95, 0.95, 0.97), roofRgb=(0.95, 0.95, 0.97),
              police=True, axles=True)


def car(c):
    name = c["name"]
    L, W = c["length"], c["width"]
    bottom, height = c["bodyBottom"], c["bodyHeight"]
    top = bottom + height
    front, rear = L / 2, -L / 2
    cab_from, cab_to, cab_h = c["cabinFrom"], c["cabinTo"], c["cabinHeight"]
    cab_len = cab_to - cab_from
    paint = material(name + "/Body", c["paintRgb"])
    glass = material(name + "/Glass", GLASS)
    trim = material(name + "/Trim", BLACK)
    r = c["wheelRadius"]

    children = [
        part("Body", "box", (0, bottom + height / 2, 0), (W, height, L - 0.1), paint),
        part("Hood", "box", (0, top - 0.02, (cab_to + front) / 2), (W - 0.04, 0.06, front - cab_to - 0.05),
             material(name + "/Hood", c["paintRgb"])),
        # The roof on glass: the cabin's glass sits a little inside the body's sides, the roof on top.
        part("Cabin", "box", (0, top + cab_h / 2, (cab_from + cab_to) / 2), (W - 0.16, cab_h, cab_len - 0.1), glass),
        part("Roof", "box", (0, top + cab_h + 0.03, (cab_from + cab_to) / 2 - 0.05), (W - 0.12, 0.07, cab_len - 0.3),
             material(name + "/Roof", c["roofRgb"])),
        # Leant back 45 degrees: low at the hood, up at the roof.
        part("Windscreen", "box", (0, top + cab_h / 2, cab_to), (W - 0.2, 0.02, cab_h * 1.41), glass,
             euler=(45, 0, 0)),
        part("Pillars", "box", (0, top + cab_h / 2, (cab_from + cab_to) / 2), (W - 0.14, cab_h * 0.98, 0.1),
             material(name + "/Roof", c["roofRgb"])),
        part("FrontBumper", "box", (0, bottom + 0.12, front - 0.02), (W + 0.02, 0.2, 0.14), trim),
        part("RearBumper", "box", (0, bottom + 0.12, rear + 0.02), (W + 0.02, 0.2, 0.14), trim),
        part("Grille", "box", (0, bottom + 0.35, front - 0.04), (W * 0.45, 0.16, 0.04), trim),
        part("NumberPlateFront", "box", (0, bottom + 0.15, front + 0.055), (0.52, 0.12, 0.01),
             material(name + "/NumberPlate", PLATE)),
        part("NumberPlateRear", "box", (0, bottom + 0.34, rear - 0.01), (0.52, 0.12, 0.01),
             material(name + "/NumberPlate", PLATE)),
        part("Underbody", "box", (0, bottom - 0.04, 0), (W - 0.2, 0.1, L - 0.6), material(name + "/Under", BLACK)),
    ]
    axles = {}
    for side, sx in (("Left", -1), ("Right", 1)):
        children += [
            lamp("Headlight" + side, "box", (sx * (W / 2 - 0.22), top - 0.12, front - 0.02), (0.32, 0.12, 0.06), name,
                 "head"),
            lamp("TailLight" + side, "box", (sx * (W / 2 - 0.15), top - 0.14, rear + 0.02), (0.22, 0.14, 0.06), name,
                 "tail"),
            lamp("Front" + side + "Signal", "box", (sx * (W / 2 - 0.04), top - 0.14, front - 0.04), (0.08, 0.08, 0.06),
                 name, "signal"),
            lamp("Rear" + side + "Signal", "box", (sx * (W / 2 - 0.04), top - 0.26, rear + 0.02), (0.1, 0.06, 0.06),
                 name, "signal"),
            part(side + "Mirror", "box", (sx * (W / 2 + 0.08), top + 0.1, cab_to - 0.25), (0.14, 0.1, 0.06), trim),
            part(side + "DoorLine", "box", (sx * (W / 2 + 0.003), bottom + height / 2 + 0.05, (cab_from + cab_to) / 2),
                 (0.01, height * 0.8, 0.02), trim),
        ]
        for end, z in (("Front", c["wheelbase"] / 2), ("Rear", -c["wheelbase"] / 2)):
            label = end + side + "Wheel"
            # The tyres stand a little proud of the body's sides.
            at = (sx * (W / 2 - 0.07), r, z)
            if c.get("axles"):
                axle = axles.setdefault(end, {"name": end + "Wheels", "position": [0, r, z], "children": []})
                axle["children"].append(group(label, (at[0], 0, 0),
                                              children=wheel_parts(name + "/Wheel", r, 0.24, METAL, spokes=5)))
                continue
            children.append(group(label, at, children=wheel_parts(name + "/Wheel", r, 0.24, METAL, spokes=5)))
    children += list(axles.values())
    children.append(boot_lid(c, paint_rgb=c["paintRgb"]))
    if c.get("police"):
        children += police_parts(c)
    return {"objects": [{"name": name, "children": children}]}


def boot_lid(c, paint_rgb):
    """The boot lid on its hinge: "BootLid" is the pivot, "Lid" the panel."""
    name = c["name"]
    W, L = c["width"], c["length"]
    top = c["bodyBottom"] + c["bodyHeight"]
    rear = -L / 2
    lid_mat = material(name + "/BootLid", paint_rgb)
    if c["boot"] == "bed":
        # An open bed behind the cab; the tailgate hinges at its foot.
        bed_from = c["cabinFrom"] - 0.05
        bed = group("Bed", (0, 0, 0), children=[
            part("BedFloor", "box", (0, top - 0.1, (bed_from + rear) / 2), (W - 0.1, 0.04, bed_from - rear - 0.1),
                 material(name + "/BedFloor", (0.12, 0.12, 0.12))),
        ])
        lid = group("BootLid", (0, c["bodyBottom"] + 0.2, rear + 0.03), children=[
            part("Lid", "box", (0, (top - c["bodyBottom"] - 0.2) / 2 + 0.05, 0), (W - 0.1, top - c["bodyBottom"] - 0.2,
                                                                                  0.05), lid_mat)])
        return group("Rear", children=[bed, lid])
    if c["boot"] == "hatch":
        # A hatchback's door: hinged at the roof's back edge, glass and all.
        hinge = (0, top + c["cabinHeight"], c["cabinFrom"] + 0.05)
        return group("BootLid", hinge, children=[
            part("Lid", "box", (0, -c["cabinHeight"] / 2, -0.14), (c["width"] - 0.14, c["cabinHeight"], 0.06), lid_mat,
                 euler=(20, 0, 0)),
            part("RearWindow", "box", (0, -c["cabinHeight"] / 2 + 0.05, -0.175),
                 (c["width"] - 0.5, c["cabinHeight"] * 0.6, 0.02), material(name + "/Glass", GLASS), euler=(20, 0, 0)),
        ])
    # A saloon's boot: hinged at the foot of the rear window.
    deck = c["cabinFrom"] - rear - 0.1
    return group("BootLid", (0, top + 0.01, c["cabinFrom"] - 0.05), children=[
        part("Lid", "box", (0, 0, -deck / 2 + 0.05), (W - 0.06, 0.05, deck), lid_mat)])


def police_parts(c):
    name = c["name"]
    W = c["width"]
    top = c["bodyBottom"] + c["bodyHeight"]
    roof_y = top + c["cabinHeight"] + 0.07
    mid = (c["cabinFrom"] + c["cabinTo"]) / 2
    stripe = material(name + "/Stripe", (0.05, 0.1, 0.4))
    return [
        part("LightBarBase", "box", (0, roof_y + 0.03, mid), (1.1, 0.05, 0.26), material(name + "/LightBar", BLACK)),
        lamp("SirenRed", "box", (-0.3, roof_y + 0.1, mid), (0.46, 0.1, 0.22), name, "red"),
        lamp("SirenBlue", "box", (0.3, roof_y + 0.1, mid), (0.46, 0.1, 0.22), name, "blue"),
        part("LeftStripe", "box", (-W / 2 - 0.004, c["bodyBottom"] + 0.3, 0), (0.01, 0.16, c["length"] - 0.4), stripe),
        part("RightStripe", "box", (W / 2 + 0.004, c["bodyBottom"] + 0.3, 0), (0.01, 0.16, c["length"] - 0.4), stripe),
        part("PushBar", "box", (0, c["bodyBottom"] + 0.25, c["length"] / 2 + 0.1), (W * 0.6, 0.3, 0.06),
             material(name + "/PushBar", RUBBER)),
        part("Spotlight", "cylinder", (-W / 2 - 0.05, top + 0.15, c["cabinTo"] - 0.1), (0.1, 0.05, 0.1),
             material(name + "/Spotlight", CHROME), euler=(90, 0, 0)),
    ]


def main():
    write_or_check(__doc__, "make_car_templates.py",
                   lambda: {os.path.join(TEMPLATES, c["template"] + ".json"): json.dumps(car(c), indent=1) + "\n"
                            for c in (HATCH, SEDAN, PICKUP, POLICE)})


if __name__ == "__main__":
    main()
