#!/usr/bin/env python3
"""Writes the bike templates (content/templates/moto.json, the sport bike;
street.json, the street bike; bicycle.json, the pedal bike) and the name plate
template (nameplate.json).

Both bikes share one layout: the root is the frame (body, box collider, the
bike controller and the suspension); the front physics wheel hangs off the
frame on a joint that slides along the fork (the front suspension); the rear
physics wheel hangs off a swingarm that swings on an angular spring (the rear
suspension). The drawn wheels ride on the physics parts. The numbers below are
the tuning: change them here and run this script again. The drawn bike (its
look, lamps and the seated rider) comes from bike_models.py; the street bike
rides on the sport bike's tuning. The paintable pieces, their categories and
the workshop camera come from workshop_kit.py.

    python3 content/tools/make_bike_templates.py [--check]

--check compares the generated files with the committed ones and fails if they differ.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import bike_models  # noqa: E402
import engine_voice  # noqa: E402
import rider_outfits  # noqa: E402
import rider_on_bike  # noqa: E402
from generated_files import write_or_check  # noqa: E402
import vehicle_lamps  # noqa: E402
import workshop_kit  # noqa: E402

TEMPLATES = os.path.join(HERE, "..", "templates")

LOCKED, LIMITED, FREE = "locked", "limited", "free"  # joint motions
IGNORE_RAYCAST_LAYER = 2


def curve(*keys):
    """Keys as (time, value) or (time, value, inTangent, outTangent)."""
    out = []
    for k in keys:
        if len(k) == 2:
            out.append([k[0], k[1], 0, 0])
        else:
            out.append(list(k))
    return {"keys": out}


def linear_curve(*points):
    """A curve through the points with straight segments between them."""
    keys = []
    for i, (t, v) in enumerate(points):
        slope_in = slope_out = 0.0
        if i > 0:
            pt, pv = points[i - 1]
            slope_in = (v - pv) / (t - pt)
        if i + 1 < len(points):
            nt, nv = points[i + 1]
            slope_out = (nv - v) / (nt - t)
        if i == 0:
            slope_in = slope_out
        if i + 1 == len(points):
            slope_out = slope_in
        keys.append([t, v, slope_in, slope_out])
    return {"keys": keys}


def shape(name, mesh, position, scale, rgb, material_name, euler=(0, 0, 0)):
    """A drawn part with no physics."""
    return {
        "name": name,
        "position": list(position),
        "euler": list(euler),
        "scale": list(scale),
        "components": [{"type": "MeshRenderer", "fields": {
            "mesh": mesh, "materials": [{"name": material_name, "color": [rgb[0], rgb[1], rgb[2], 1]}]}}],
    }


def hinge_joint(connected, anchor_in_connected, extra=None):
    """A joint free only about its x axis (a wheel's axle), everything else locked.
    The connected anchor is fixed, so re-aiming the axle for steering never
    moves where the wheel sits."""
    fields = {
        "connectedBody": connected,
        "anchor": [0, 0, 0],
        "axis": [1, 0, 0],
        "secondaryAxis": [0, 1, 0],
        "autoConfigureConnectedAnchor": False,
        "connectedAnchor": list(anchor_in_connected),
        "xMotion": LOCKED, "yMotion": LOCKED, "zMotion": LOCKED,
        "angularXMotion": FREE, "angularYMotion": LOCKED, "angularZMotion": LOCKED,
    }
    if extra:
        fields.update(extra)
    return {"type": "ConfigurableJoint", "fields": fields}


def bike(s):
    name = s["name"]
    r = s["wheelRadius"]
    zf, zr = s["frontAxleZ"], s["rearAxleZ"]
    pivot = s["swingarmPivot"]
    front_wheel = {
        "name": "FrontWheel",
        "position": [0, 0, zf],
        "components": [
            {"type": "RigidBody", "fields": {"mass": s["wheelMass"], "angularDamping": 0.05, "drag": 0,
                                              "maxAngularVelocity": 200, "solverIterations": 12}},
            {"type": "FrictionMaterial", "fields": {"staticFriction": s["fFriction"][0],
                                                     "dynamicFriction": s["fFriction"][1]}},
            {"type": "SphereCollider", "fields": {"radius": r, "material": name + "/FrontWheel"}},
            hinge_joint(name, (0, 0, zf)),
        ],
        "children": [bike_models.wheel(s, "FrontVisualWheel", s["tyreWidth"])],
    }

    swingarm = {
        "name": "Swingarm",
        "position": list(pivot),
        "components": [
            {"type": "RigidBody", "fields": {"mass": s["swingarmMass"], "angularDamping": 0.05,
                                              "solverIterations": 12}},
            {"type": "BoxCollider", "fields": {"center": [0, (0 - pivot[1]) / 2, (zr - pivot[2]) / 2],
                                                "size": [0.12, 0.06, abs(zr - pivot[2])]}},
            {"type": "ConfigurableJoint", "fields": {
                "connectedBody": name,
                "anchor": [0, 0, 0],
                "axis": [1, 0, 0],
                "secondaryAxis": [0, 1, 0],
                "autoConfigureConnectedAnchor": False,
                "connectedAnchor": list(pivot),
                "xMotion": LOCKED, "yMotion": LOCKED, "zMotion": LOCKED,
                # The suspension frees the swing and puts its spring on it.
                "angularXMotion": LOCKED, "angularYMotion": LOCKED, "angularZMotion": LOCKED,
            }},
        ],
        "children": [
            shape("Arm", "box", (0, (0 - pivot[1]) / 2, (zr - pivot[2]) / 2),
                  (0.1, 0.06, abs(zr - pivot[2])), s["frameRgb"], material_name=name + "/Swingarm"),
            dict(bike_models.wheel(s, "RearVisualWheel", s["tyreWidth"] * 1.3),
                 position=[0, -pivot[1], zr - pivot[2]]),
        ],
    }

    rear_wheel = {
        "name": "RearWheel",
        "position": [0, 0, zr],
        "components": [
            {"type": "RigidBody", "fields": {"mass": s["wheelMass"], "angularDamping": 0.05, "drag": 0,
                                              "maxAngularVelocity": 200, "solverIterations": 12}},
            {"type": "FrictionMaterial", "fields": {"staticFriction": s["rFriction"][0],
                                                     "dynamicFriction": s["rFriction"][1]}},
            {"type": "SphereCollider", "fields": {"radius": r, "material": name + "/RearWheel"}},
            hinge_joint(name + "/Swingarm", (0, -pivot[1], zr - pivot[2])),
        ],
    }

    rake = math.radians(s["rakeDegrees"])
    steer_axis = [0, round(math.cos(rake), 4), round(-math.sin(rake), 4)]
    head = s["steeringHead"]
    handles = {"name": "Handles", "position": list(head), "children": bike_models.handle_parts(s)}
    fork = {
        "name": "Fork",
        "position": [0, head[1] / 2, (head[2] + zf) / 2],
        "children": bike_models.fork_parts(s),
    }
    shock = {
        "name": "Shock",
        "position": [0, pivot[1] + 0.05, pivot[2] - 0.1],
        "children": [shape("Coil", "cylinder", (0, 0.1, 0), (0.06, 0.12, 0.06), (0.85, 0.7, 0.1),
                           material_name=name + "/Shock")],
    }

    children = bike_models.frame_parts(s) + [handles, fork, shock, front_wheel, swingarm, rear_wheel]
    if s.get("pedals"):
        pedals = bike_models.pedals(s)
        pedals["components"] = [bike_models.pedal_spinner(s)]
        children.append(pedals)
    rider, handle_targets, frame_targets = bike_models.rider(s)
    handles["children"] += handle_targets
    children += [rider, bike_models.rider_screen(s)] + frame_targets + rider_on_bike.tricks(s, bike_models.seat_point(s))
    children.append(rider_on_bike.second_camera(s, bike_models.seat_point(s)))

    engine = s["engine"]
    bike_fields = {
        "engineSettings": {
            "numOfGears": engine["numOfGears"],
            "torque": engine["torque"],
            "accelerationCurve": engine["accelerationCurve"],
            "topSpeed": engine["topSpeed"],
            "reversingSpeed": engine["reversingSpeed"],
        },
        "motoGeometry": {
            "handles": name + "/Handles",
            "fVisualWheel": name + "/FrontWheel/FrontVisualWheel",
            "rVisualWheel": name + "/Swingarm/RearVisualWheel",
            "fPhysicsWheel": name + "/FrontWheel",
            "rPhysicsWheel": name + "/RearWheel",
            # The pedal bike's crank turns with the distance ridden (its own component),
            # not with the throttle.
            "Pedals": None,
            "pedalSpeed": s.get("pedalSpeed", 0.14),
        },
        "wheelFrictionSettings": {
            "fPhysicMaterial": name + "/FrontWheel",
            "rPhysicMaterial": name + "/RearWheel",
            "fFriction": list(s["fFriction"]),
            "rFriction": list(s["rFriction"]),
        },
        "CONFIG": s["wheelie"],
        "steerAngle": s["steerAngle"],
        "steerControls": list(s["steerControls"]),
        "RotationAxis": steer_axis,
        "leanCurve": s["leanCurve"],
        "axisAngle": 0,
        "centerOfMassOffset": list(s["centerOfMassOffset"]),
        "xQuat": 0,
        "zQuat": 0,
        "groundConformity": False,
        "airTimeSettings": s["air"],
        "NamePlateTemplate": "nameplate",
    }
    suspension = s["suspension"]
    suspension_fields = {
        "enable": True,
        "fSuspension": name + "/FrontWheel",
        "rSuspension": name + "/Swingarm",
        "frontSpring": suspension["frontSpring"],
        "frontDamper": suspension["frontDamper"],
        "rearSpring": suspension["rearSpring"],
        "rearDamper": suspension["rearDamper"],
        "frontSuspensionMesh": name + "/Fork",
        "spring": name + "/Shock",
    }
    components = [
        {"type": "NetObject", "fields": {"templateName": s["template"]}},
        {"type": "RigidBody", "fields": {"mass": s["mass"], "drag": s["drag"], "angularDamping": 2,
                                          "solverIterations": 12}},
        {"type": "BoxCollider", "fields": {"center": list(s["boxCenter"]), "size": list(s["boxSize"])}},
        {"type": "NetTransform", "fields": {}},
        {"type": "fisicaBIKES", "fields": bike_fields},
        {"type": "SuspensaodaBIKES", "fields": suspension_fields},
        {"type": "CairdaBAKES", "fields": {"ragdollTemplate": "ragdoll", "Mochila": [rider_on_bike.backpack(s)]}},
        # The touch controls drive only the rider's own bike; other peers' copies drop them.
        {"type": "DeletarComponentes", "fields": {"objects": [name + "/Controls"]}},
    ]
    children = children + [
        {"name": "Controls", "components": [{"type": "ControleCelular"}]},
        # The delivery box behind the seat, shown while a package is carried.
        {"name": "Delivery", "components": [{"type": "ControleEntregador", "fields": {
            "bag": name + "/Delivery/DeliveryBag"}}], "children": [
            dict(shape("DeliveryBag", "box", (0, 1.05, -0.55), (0.5, 0.42, 0.45), (0.85, 0.12, 0.1), "DeliveryBox"),
                 active=False)]},
        # The rider wears the helmet, backpack and trousers its owner chose, on every peer.
        rider_outfits.outfit_wearers(rider, name + "/Rider"),
    ]
    root = {"name": name, "tag": "MOTOS", "components": components, "children": children}
    components.append(vehicle_lamps.wire_signals(root))
    if s.get("sirenAt"):
        components.append(vehicle_lamps.add_siren(root, s["sirenAt"]))
    if s["look"] != "pedal":
        components.append(engine_voice.add_engine_voice(root, s["look"]))
    workshop_kit.add_workshop(s, root, components)
    bike_models.check_paint_slots(s, root)
    # The ground probes start inside or above the bike; on the layer rays skip,
    # the bike never finds itself instead of the ground.
    set_layer(root, IGNORE_RAYCAST_LAYER)
    return {"objects": [root]}


def set_layer(o, layer):
    o["layer"] = layer
    for child in o.get("children", []):
        set_layer(child, layer)


MOTO = {
    "name": "Moto",
    "template": "moto",
    "look": "sport",
    "tailY": 0.7,              # the tail lamp's height and place (drawn only)
    "tailZ": -0.8,
    "sirenAt": (0, 0.8, -0.74),  # the siren bar, on the tail above the lamp (drawn only)
    "gaugeMaxSpeed": 35,       # m/s at which the rev gauge's bar is full
    "mass": 200,               # kg, bike and rider (the wheels and swingarm add 50)
    "drag": 0.085,             # 1/s: against the push past the top band the bike settles near 115 km/h
    "wheelMass": 12,
    "swingarmMass": 25,
    "wheelRadius": 0.32,
    "tyreWidth": 0.14,
    "frontAxleZ": 0.74,
    "rearAxleZ": -0.74,
    "swingarmPivot": (0, 0.12, -0.16),
    "steeringHead": (0, 0.62, 0.56),
    "rakeDegrees": 25,
    "barWidth": 0.7,
    "boxCenter": (0, 0.38, 0),
    "boxSize": (0.32, 0.42, 1.2),
    "bodyCenter": (0, 0.4, 0.05),
    "bodySize": (0.3, 0.36, 1.1),
    "seatPosition": (0, 0.62, -0.3),
    "seatSize": (0.28, 0.08, 0.55),
    "paintRgb": (0.75, 0.08, 0.06),
    "frameRgb": (0.2, 0.2, 0.22),
    # The weight sits a little behind the middle at rest (wheelies come easily);
    # the throttle moves it up to 1 m forward, which keeps the bike running straight.
    "centerOfMassOffset": (0, -0.05, -0.2),
    # The rear grips hard (a quarter of its sideways speed survives a step),
    # the front gives a little, so a hard turn runs wide instead of spinning.
    "fFriction": (0.7, 0.6),
    "rFriction": (2.4, 2.0),
    "engine": {
        "numOfGears": 5,
        "torque": 60,
        # Negative side: braking and reversing push (N); 0..1: push along each
        # gear band, falling off at the band's end like an engine near its
        # limit. Past the top band the push stays at its last value, which the
        # drag balances a little above 110 km/h.
        "accelerationCurve": linear_curve((-1, 750), (0, 1300), (0.7, 1100), (1, 380)),
        "topSpeed": 35,
        "reversingSpeed": 3,
    },
    "steerAngle": linear_curve((0, 30), (5, 14), (10, 7), (20, 3.5), (40, 1.5)),
    "steerControls": (3, 3),
    "leanCurve": linear_curve((-1, -35), (0, 0), (1, 35)),
    # A stronger lift than the default: the throttle's forward weight shift works against it.
    "wheelie": {"WheelieBrakeForce": 5, "WheelieMultiplier": 7, "WheelieDrag": 15, "wheelieAngularMultiplier": 90},
    "air": {"freestyle": True, "airTimeRotationSensitivity": 0.5, "heightThreshold": 3.5,
            "groundSnapSensitivity": 2},
    # Springs stay below wheel mass / step² (30000 N/m for a 12 kg wheel at
    # 0.02 s): stiffer ones make the solver ring and throw the bike.
    "suspension": {"frontSpring": 25000, "frontDamper": 800, "rearSpring": 11000, "rearDamper": 700},
}

# The street bike rides exactly as the sport bike does; only its look differs.
STREET = dict(MOTO, name="StreetBike", template="street", look="street", paintRgb=(0.08, 0.2, 0.55),
              frameRgb=(0.08, 0.08, 0.09), rimRgb=(0.7, 0.7, 0.72), barWidth=0.8, barRise=0.24, tailY=0.66,
              tailZ=-0.76)

BICYCLE = {
    "name": "Bicycle",
    "template": "bicycle",
    "look": "pedal",
    "gaugeMaxSpeed": 11,
    "metresPerCrankTurn": 5.3,  # a wheel's roll times the gearing
    "mass": 75,                # kg, bicycle and rider (the wheels and rear fork add 20)
    "drag": 0.2,               # 1/s: a rider's pace, settling near 36 km/h
    "wheelMass": 5,
    "swingarmMass": 10,
    "wheelRadius": 0.34,
    "tyreWidth": 0.05,
    "frontAxleZ": 0.55,
    "rearAxleZ": -0.5,
    "swingarmPivot": (0, 0.1, -0.1),
    "steeringHead": (0, 0.7, 0.42),
    "rakeDegrees": 18,
    "barWidth": 0.6,
    "boxCenter": (0, 0.42, 0),
    "boxSize": (0.12, 0.3, 0.8),
    "bodyCenter": (0, 0.42, 0),
    "bodySize": (0.05, 0.05, 0.85),
    "seatPosition": (0, 0.75, -0.3),
    "seatSize": (0.14, 0.05, 0.25),
    "paintRgb": (0.1, 0.35, 0.8),
    "frameRgb": (0.1, 0.35, 0.8),
    "centerOfMassOffset": (0, 0.0, -0.35),
    "fFriction": (1.0, 0.9),
    "rFriction": (1.0, 0.9),
    "engine": {
        "numOfGears": 3,
        "torque": 12,
        "accelerationCurve": linear_curve((-1, 300), (0, 250), (0.7, 220), (1, 135)),
        "topSpeed": 11,
        "reversingSpeed": 1.5,
    },
    "steerAngle": linear_curve((0, 35), (5, 20), (10, 12), (20, 6)),
    "steerControls": (3, 3),
    "leanCurve": linear_curve((-1, -30), (0, 0), (1, 30)),
    "wheelie": {"WheelieBrakeForce": 5, "WheelieMultiplier": 5, "WheelieDrag": 15, "wheelieAngularMultiplier": 90},
    "air": {"freestyle": True, "airTimeRotationSensitivity": 0.3, "heightThreshold": 3.5,
            "groundSnapSensitivity": 2},
    "suspension": {"frontSpring": 10000, "frontDamper": 300, "rearSpring": 4000, "rearDamper": 250},
    "pedals": True,
    "pedalSpeed": 0.5,
}

NAMEPLATE = {
    "objects": [{
        "name": "NamePlate",
        "position": [0, 1.6, 0],
        # Drawn in the world over the bike: 2 m by 0.4 m, shrinking with the distance.
        "children": [{
            "name": "Plate",
            "components": [{"type": "Canvas", "fields": {"worldSpace": True, "referenceResolution": [200, 40],
                                                         "unitsPerMetre": 100}}],
            "children": [{
                "name": "Label",
                "components": [{"type": "Text", "fields": {"text": "", "fontSize": 28,
                                                           "color": [1, 1, 1, 1], "pressable": False}}],
            }],
        }],
    }]
}


def main():
    docs = {"moto": bike(MOTO), "street": bike(STREET), "bicycle": bike(BICYCLE), "nameplate": NAMEPLATE}
    write_or_check(__doc__, "make_bike_templates.py",
                   lambda: {**{os.path.join(TEMPLATES, name + ".json"): json.dumps(doc, indent=2) + "\n"
                               for name, doc in docs.items()},
                            os.path.join(HERE, "..", vehicle_lamps.SIREN_BAR_MESH): vehicle_lamps.siren_bar_obj(),
                            os.path.join(HERE, "..", workshop_kit.TWO_TONE_MESH): workshop_kit.two_tone_box_obj()})


if __name__ == "__main__":
    main()
