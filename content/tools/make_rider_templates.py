#!/usr/bin/env python3
"""Writes content/templates/rider.json and content/templates/ragdoll.json, and
their clips under content/animations/.

The rider is built from primitives on a skeleton with the bone names the
rider code looks up ("mixamorig:Hips" and the rest), its rig (hips, chest,
head, feet and hands) and two poses, riding and idle. The ragdoll has the same
bones as capsule limbs on joints, with an animated skeleton inside it that
the joints follow.

Rig targets are placed where the riding pose puts the bones they pull, so
switching a constraint on doesn't jerk the body; the hand targets sit on the
moto template's grips when the rider object is placed on SEAT_POINT (below),
and the script checks that every hand and foot target is within reach. In the
riding pose the neck leans about 32 degrees forward of straight up from the
rider's origin; the rider IK swings the chest target less far forward
(`rotationOffset.x`) and pitches the whole rider by as much again.

    python3 content/tools/make_rider_templates.py [--check]

--check compares the generated files with the committed ones and fails if they differ.
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from generated_files import write_or_check  # noqa: E402
from rider_maths import add, axis_angle, cross, dist, euler, euler_of, qmul, rotate  # noqa: E402,F401
from rider_outfits import (BOOTS, GLOVES, SKIN, SUIT, TROUSER_BONES, outfit_children,  # noqa: E402
                           trouser_variants)

TEMPLATES = os.path.join(os.path.dirname(HERE), "templates")
ANIMATIONS = os.path.join(os.path.dirname(HERE), "animations")
# Clip files written beside the templates, by name (content/animations/NAME.json).
CLIPS = {}

# Tag of the animated bones that the ragdoll's joints follow.
LIMB_TAG = "Limb"
P = "mixamorig:"

# --- the skeleton -----------------------------------------------------------
# (name, parent, local position in metres) in the rest pose: standing, arms
# out to the sides, every local rotation the identity. x right, y up, z forward.
# The rider object's origin is the seat point; the hips sit just above it.
SKELETON = [
    ("Hips", None, (0, 0.05, 0)),
    ("Spine", "Hips", (0, 0.10, 0)),
    ("Spine1", "Spine", (0, 0.12, 0)),
    ("Spine2", "Spine1", (0, 0.12, 0)),
    ("Neck", "Spine2", (0, 0.15, 0)),
    ("Head", "Neck", (0, 0.10, 0)),
    ("HeadTop_End", "Head", (0, 0.18, 0)),
    ("LeftUpLeg", "Hips", (-0.10, -0.04, 0)),
    ("LeftLeg", "LeftUpLeg", (0, -0.46, 0)),
    ("LeftFoot", "LeftLeg", (0, -0.46, 0)),
    ("LeftToeBase", "LeftFoot", (0, -0.06, 0.12)),
    ("RightUpLeg", "Hips", (0.10, -0.04, 0)),
    ("RightLeg", "RightUpLeg", (0, -0.46, 0)),
    ("RightFoot", "RightLeg", (0, -0.46, 0)),
    ("RightToeBase", "RightFoot", (0, -0.06, 0.12)),
]
for side, sx in (("Left", -1), ("Right", 1)):
    SKELETON += [
        (side + "Shoulder", "Spine2", (sx * 0.05, 0.10, 0)),
        (side + "Arm", side + "Shoulder", (sx * 0.12, 0, 0)),
        (side + "ForeArm", side + "Arm", (sx * 0.29, 0, 0)),
        (side + "Hand", side + "ForeArm", (sx * 0.27, 0, 0)),
    ]
    for finger, base in (("Thumb", (sx * 0.03, -0.01, 0.035)), ("Index", (sx * 0.09, 0, 0.025)),
                         ("Middle", (sx * 0.09, 0, 0))):
        SKELETON += [
            (side + "Hand" + finger + "1", side + "Hand", base),
            (side + "Hand" + finger + "2", side + "Hand" + finger + "1", (sx * 0.035, 0, 0)),
            (side + "Hand" + finger + "3", side + "Hand" + finger + "2", (sx * 0.03, 0, 0)),
        ]

BONES = {name: (parent, pos) for name, parent, pos in SKELETON}

# Drawn parts: bone -> (primitive, local position, scale) of a child "mesh"
# object, so scaling the shape never scales the bones below it.
SHAPES = {
    "Hips": ("capsule", (0, 0.02, 0), (0.30, 0.14, 0.20)),
    "Spine1": ("capsule", (0, 0.06, 0), (0.30, 0.20, 0.20)),
    "Spine2": ("capsule", (0, 0.08, 0), (0.34, 0.18, 0.22)),
    "Neck": ("cylinder", (0, 0.05, 0), (0.08, 0.05, 0.08)),
    "Head": ("sphere", (0, 0.10, 0.01), (0.20, 0.23, 0.22)),
    "LeftUpLeg": ("capsule", (0, -0.23, 0), (0.14, 0.26, 0.14)),
    "LeftLeg": ("capsule", (0, -0.23, 0), (0.11, 0.25, 0.11)),
    "LeftFoot": ("box", (0, -0.04, 0.05), (0.09, 0.06, 0.22)),
    "LeftArm": ("capsule", (-0.145, 0, 0), (0.09, 0.17, 0.09)),
    "LeftForeArm": ("capsule", (-0.135, 0, 0), (0.08, 0.16, 0.08)),
    "LeftHand": ("box", (-0.05, 0, 0.01), (0.09, 0.03, 0.08)),
}
for left in [k for k in SHAPES if k.startswith("Left")]:
    kind, (x, y, z), scale = SHAPES[left]
    SHAPES["Right" + left[4:]] = (kind, (-x, y, z), scale)
# Shared materials by body part (the outfit code may recolour them).
MATERIAL_OF = {"Head": SKIN, "Neck": SKIN}
for side in ("Left", "Right"):
    MATERIAL_OF[side + "Foot"] = BOOTS
    MATERIAL_OF[side + "Hand"] = GLOVES
# Capsules lie along the bone: arms point along x.
SHAPE_EULER = {name: (0, 0, 90) for name in SHAPES if "Arm" in name}


# --- poses ------------------------------------------------------------------------
# Local Euler angles per bone; bones not listed keep the identity. The forward
# lean while riding comes from the rider object's own pitch (set by the rider
# IK code from the bike), so the riding pose stays nearly upright.
RIDING = {
    "Hips": (22, 0, 0),
    "Spine": (12, 0, 0),
    "Spine2": (12, 0, 0),
    "Neck": (-22, 0, 0),
    "Head": (-22, 0, 0),
    "LeftUpLeg": (-73, -8, 0), "RightUpLeg": (-73, 8, 0),
    "LeftLeg": (100, 0, 0), "RightLeg": (100, 0, 0),
    "LeftFoot": (-45, 0, 0), "RightFoot": (-45, 0, 0),
    "LeftArm": (0, 62, -8), "RightArm": (0, -62, 8),
    "LeftForeArm": (0, 30, 0), "RightForeArm": (0, -30, 0),
}
for side in ("Left", "Right"):
    for finger in ("Index", "Middle"):  # fingers curled round the grip
        for i in (1, 2, 3):
            RIDING[side + "Hand" + finger + str(i)] = (0, 0, 55 if side == "Left" else -55)

# Stopped: sitting upright with a slow breath; the left foot goes to the ground
# through its idle IK constraint, not through the clip.
IDLE = dict(RIDING)
IDLE.update({"Hips": (12, 0, 0), "Spine": (6, 0, 0), "Spine2": (6, 0, 0), "Neck": (-12, 0, 0), "Head": (-12, 0, 0)})
IDLE_BREATH = {"Spine1": [(0, (0, 0, 0)), (1.5, (3, 0, 0)), (3, (0, 0, 0))]}

# The ragdoll's animated skeleton: a loose fall with arms thrown up.
FALL = {
    "Spine": [(0, (10, 0, 0)), (0.6, (-15, 0, 0)), (1.2, (10, 0, 0))],
    "LeftArm": [(0, (0, 20, -60)), (0.6, (0, -10, -30)), (1.2, (0, 20, -60))],
    "RightArm": [(0, (0, -20, 60)), (0.6, (0, 10, 30)), (1.2, (0, -20, 60))],
    "LeftForeArm": [(0, (0, 40, 0)), (0.6, (0, 10, 0)), (1.2, (0, 40, 0))],
    "RightForeArm": [(0, (0, -40, 0)), (0.6, (0, -10, 0)), (1.2, (0, -40, 0))],
    "LeftUpLeg": [(0, (-40, 0, 0)), (0.6, (-10, 0, 0)), (1.2, (-40, 0, 0))],
    "RightUpLeg": [(0, (-10, 0, 0)), (0.6, (-40, 0, 0)), (1.2, (-10, 0, 0))],
    "LeftLeg": [(0, (50, 0, 0)), (0.6, (20, 0, 0)), (1.2, (50, 0, 0))],
    "RightLeg": [(0, (20, 0, 0)), (0.6, (50, 0, 0)), (1.2, (20, 0, 0))],
}


def bone_path(name):
    chain = []
    while name:
        chain.append(P + name)
        name = BONES[name][0]
    return "/".join(reversed(chain))


def world_pose(pose):
    """World position and rotation of every bone (rider frame) in a pose."""
    out = {}
    for name, parent, pos in SKELETON:
        local_rot = euler(pose.get(name, (0, 0, 0)))
        if parent is None:
            out[name] = (pos, local_rot)
        else:
            ppos, prot = out[parent]
            out[name] = (add(ppos, rotate(prot, pos)), qmul(prot, local_rot))
    return out


def held_clip(name, pose, length=1.0):
    tracks = []
    for bone in sorted(pose):
        e = list(pose[bone])
        tracks.append({"path": bone_path(bone), "euler": [{"time": 0, "value": e}, {"time": length, "value": e}]})
    return {"name": name, "length": length, "loop": True, "tracks": tracks}


def keyed_clip(name, keys, length, base=None):
    tracks = {}
    for bone, e in (base or {}).items():
        tracks[bone] = [{"time": 0, "value": list(e)}, {"time": length, "value": list(e)}]
    for bone, ks in keys.items():
        tracks[bone] = [{"time": t, "value": list(e)} for t, e in ks]
    return {"name": name, "length": length, "loop": True,
            "tracks": [{"path": bone_path(b), "euler": tracks[b]} for b in sorted(tracks)]}


def clip_file(name, clip):
    CLIPS[name] = clip
    return name


# --- objects ------------------------------------------------------------------------

def r(v):
    return [round(c, 4) + 0.0 for c in v]


def obj(name, position=None, euler_deg=None, scale=None, tag=None, components=None, children=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = r(position)
    if euler_deg is not None and any(abs(c) > 1e-9 for c in euler_deg):
        o["euler"] = r(euler_deg)
    if scale is not None:
        o["scale"] = r(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def component(type_name, fields=None):
    c = {"type": type_name}
    if fields:
        c["fields"] = fields
    return c


def skeleton_objects(root_bone, root_path, tag, extra_children, with_meshes, skip=(), bone_components=None):
    """The bone tree from `root_bone`, each bone an object named like the skeleton;
    `bone_components` adds components to bones by name."""
    def build(name):
        kids = [build(child) for child, parent, _ in SKELETON if parent == name and child not in skip]
        kids += extra_children.get(name, [])
        if with_meshes:
            kids[:0] = drawn_limb(name)
        return obj(P + name, BONES[name][1], tag=tag, components=(bone_components or {}).get(name), children=kids)
    return build(root_bone)


def drawn_limb(bone):
    """The drawn part of a bone: its shape, or the trouser variants on a leg."""
    if bone in TROUSER_BONES:
        kind, pos, scale = SHAPES[bone]
        return trouser_variants(kind, pos, scale, lower=not bone.endswith("UpLeg"))
    if bone not in SHAPES:
        return []
    kind, pos, scale = SHAPES[bone]
    return [obj("mesh", pos, SHAPE_EULER.get(bone), scale,
                components=[mesh_renderer(kind, MATERIAL_OF.get(bone, SUIT))])]


def mesh_renderer(kind, material):
    return component("MeshRenderer", {"mesh": kind, "materials": [material]})


# Where the moto template puts things, in the bike's frame: the rider object
# goes on the seat point (the front of the seat's top), and the grips are the
# ends of the handlebar.
SEAT_POINT = (0, 0.66, -0.12)
MOTO_GRIPS = {"Left": (-0.33, 0.74, 0.51), "Right": (0.33, 0.74, 0.51)}
MOTO_GROUND_Y = -0.32


def rider(root_path="Rider", seat=SEAT_POINT, bike_grips=None, ground_y=MOTO_GROUND_Y, bike_pegs=None,
          collider=True, at=None, mounts=None):
    """The rider object, placed at `at` (default: on `seat`). On a bike template it is a child at `seat` (the bike's
    frame), its paths start at `root_path`, its hands go to `bike_grips` and its
    feet to `bike_pegs` (both in the bike's frame; the feet default to where the
    riding pose puts them). `collider` adds the rider's own collider.

    `mounts` puts the rider on a bike: {"hands": mount, "feet": mount}, each
    mount (path, origin in the bike's frame, list). The hand and foot targets
    then go into the mount's list, to be placed under the object at `path`
    (the handlebar, the bike), so they stay on the grips and pegs while the
    rider IK pitches and rolls the rider; and the rider gets its animation,
    IK and hand components."""
    riding = world_pose(RIDING)
    rig = root_path + "/Rig"
    bike_grips = bike_grips or MOTO_GRIPS
    mounts = mounts or {}

    def target(name, position, rotation_euler=(0, 0, 0)):
        return obj(name, position, rotation_euler)

    def two_bone(holder, root, mid, tip, target_name, target_pos, hint_name, hint_pos, mount=None):
        # The target starts turned as the riding pose turns the tip, so taking its rotation moves nothing.
        path = rig + "/" + holder
        target_obj = target(target_name, target_pos, euler_of(riding[tip][1]))
        target_path = path + "/" + target_name
        children = [target_obj, target(hint_name, hint_pos)]
        if mount:
            mount_path, origin, out = mount
            # From the rider's frame to the mount's: the rider sits unturned at `seat` on the bike.
            target_obj["position"] = r(tuple(target_pos[i] + seat[i] - origin[i] for i in range(3)))
            out.append(target_obj)
            target_path = mount_path + "/" + target_name
            children = children[1:]
        data = {
            "root": root_path + "/" + bone_path(root), "mid": root_path + "/" + bone_path(mid), "tip": root_path + "/" + bone_path(tip),
            "target": target_path, "hint": path + "/" + hint_name,
            "targetPositionWeight": 1, "targetRotationWeight": 1, "hintWeight": 1,
        }
        return obj(holder, (0, 0, 0), components=[component("TwoBoneIKConstraint", {"weight": 1, "data": data})],
                   children=children)

    def reach_check(root, target_pos, name):
        limb = [root]
        while len(limb) < 3:
            limb.append([c for c, p, _ in SKELETON if p == limb[-1] and "Finger" not in c][0])
        length = sum(dist(riding[limb[i]][0], riding[limb[i + 1]][0]) for i in range(2))
        d = dist(riding[root][0], target_pos)
        if d > 0.98 * length:
            sys.exit(f"{name}: target {d:.3f} m from {root}, beyond the limb's reach of {length:.3f} m")

    # The handlebar grips of the moto template, in the rider's frame.
    grips = {side: tuple(bike_grips[side][i] - seat[i] for i in range(3)) for side in ("Left", "Right")}
    pegs = {side: (tuple(bike_pegs[side][i] - seat[i] for i in range(3)) if bike_pegs else riding[side + "Foot"][0])
            for side in ("Left", "Right")}
    # The left foot down beside the bike when stopped: the ankle a hand's width
    # above the road, the bike leaning a little onto that side.
    ground = (-0.30, ground_y + 0.12 - seat[1], 0.05)

    constraints = []
    hips_pos, _ = riding["Hips"]
    constraints.append(obj("hipIK", (0, 0, 0), components=[component("MultiParentConstraint", {
        "weight": 1, "data": {"constrainedObject": root_path + "/" + bone_path("Hips"),
                              "sourceObjects": [{"object": rig + "/hipIK/HipTarget", "weight": 1}]}})],
        children=[target("HipTarget", hips_pos, euler_of(riding["Hips"][1]))]))
    # The chest target is a direct child of an object at the rider's origin:
    # the rider IK code swings it on a sphere about that origin.
    # A tenth nearer the origin than the riding pose's neck: swung upright by
    # the IK about the seat, the target stays within the spine's reach.
    chest_at = tuple(c * CHEST_TARGET_SHARE for c in riding["Neck"][0])
    constraints.append(two_bone("chestIK", "Spine", "Spine2", "Neck", "ChestTarget", chest_at,
                                "ChestHint", add(riding["Spine2"][0], (0, 0, -0.5))))
    head_pos = riding["Head"][0]
    constraints.append(obj("headIK", (0, 0, 0), components=[component("MultiAimConstraint", {
        "weight": 1, "data": {"constrainedObject": root_path + "/" + bone_path("Head"),
                              "sourceObjects": [{"object": rig + "/headIK/HeadTarget", "weight": 1}],
                              "aimAxis": "z", "upAxis": "y", "worldUpType": "none", "maintainOffset": True}})],
        children=[target("HeadTarget", add(head_pos, (0, -0.1, 3)))]))
    for side, sx in (("Left", -1), ("Right", 1)):
        reach_check(side + "UpLeg", pegs[side], side + " foot peg")
        knee = riding[side + "Leg"][0]
        foot_name = side.lower() + "FootIK"
        constraints.append(two_bone(foot_name, side + "UpLeg", side + "Leg", side + "Foot", side + "FootTarget",
                                    pegs[side], side + "KneeHint", add(knee, (sx * 0.1, 0, 0.5)), mounts.get("feet")))
        if side == "Left":
            reach_check("LeftUpLeg", ground, "left foot on the ground")
            c = two_bone("leftFootIdleIK", "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftFootGroundTarget", ground,
                         "LeftKneeIdleHint", add(knee, (-0.3, 0, 0.4)), mounts.get("feet"))
            # The foot starts on the peg; the rider animation code blends the two by speed.
            c["components"][0]["fields"]["weight"] = 0
            constraints.append(c)
    for side, sx in (("Left", -1), ("Right", 1)):
        reach_check(side + "Arm", grips[side], side + " hand grip")
        elbow = riding[side + "ForeArm"][0]
        constraints.append(two_bone(side.lower() + "HandIK", side + "Arm", side + "ForeArm", side + "Hand",
                                    side + "HandTarget", grips[side], side + "ElbowHint",
                                    add(elbow, (sx * 0.4, 0, -0.3)), mounts.get("hands")))

    animator = component("Animator", {
        "parameters": [{"name": "speed", "type": "float"}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clipFile": clip_file("rider_idle", keyed_clip("Idle", IDLE_BREATH, 3.0, IDLE)),
             "transitions": [{"to": "Riding", "duration": 0.4,
                              "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 1}]}]},
            {"name": "Riding", "clipFile": clip_file("rider_riding", held_clip("Riding", RIDING)),
             "transitions": [{"to": "Idle", "duration": 0.4,
                              "conditions": [{"parameter": "speed", "mode": "less", "threshold": 0.5}]}]},
        ],
    })
    on_bike = []
    hands = None
    if mounts:
        on_bike = rider_on_bike_components(root_path, seat)
        hands = {side + "Hand": [component("HandController")] for side in ("Left", "Right")}
    skeleton = skeleton_objects("Hips", root_path, LIMB_TAG, outfit_children(), True, bone_components=hands)
    components = [animator] + (physics_capsule_for_rider() if collider else []) + on_bike
    return obj("Rider", seat if at is None else at, components=components, children=[
        skeleton,
        obj("Rig", (0, 0, 0), components=[component("Rig", {"weight": 1})], children=constraints),
    ])


# Share of the riding pose's neck distance from the seat at which the chest target sits.
CHEST_TARGET_SHARE = 0.9
# The rider IK's tuning. The weights follow the bike's scaled speed (full at
# 5 m/s): standing, the chest and hips keep some of the idle clip's ease.
CHEST_IK_RANGE = (0.3, 1)
HIP_IK_RANGE = (0.6, 1)
HEAD_IK_RANGE = (0.3, 1)  # by the forward speed in m/s: the head looks ahead once rolling
# The chest target swings this far forward (degrees) off a wheelie, and the
# whole rider pitches by it too: with the bike's own 5 degrees of lean the
# neck ends near the riding pose's 32 degrees forward of straight up.
RIDING_LEAN_OFFSET = 16
# On a wheelie the rider slides this far back on the seat (m).
WHEELIE_SLIDE_BACK = 0.08


def rider_on_bike_components(root_path, seat):
    """The rider's animation and IK components, for a rider object at `seat` on a bike."""
    rig = root_path + "/Rig/"
    anim = component("MotoAnimController", {
        "hipIK": rig + "hipIK", "chestIK": rig + "chestIK", "leftFootIK": rig + "leftFootIK",
        "leftFootIdleIK": rig + "leftFootIdleIK", "headIK": rig + "headIK",
        "characterGeometry": root_path + "/" + bone_path("Hips"),
        "helmet": root_path + "/" + bone_path("Head") + "/Helmet"})
    # The rider object eases to local depth -MaxMin: y keeps it on the seat point, x slides it back.
    depth = -seat[2]
    ik = component("MotoProceduralIKHandler", {
        "chestIKRange": list(CHEST_IK_RANGE), "hipIKRange": list(HIP_IK_RANGE), "headIKRange": list(HEAD_IK_RANGE),
        "stuntModeBody": 0, "wheelieFactor": 0, "MaxMin": r((depth + WHEELIE_SLIDE_BACK, depth)),
        "rotationOffset": [RIDING_LEAN_OFFSET, 0, 0]})
    return [anim, ik]


def backpack_path(root_path):
    return root_path + "/" + bone_path("Spine2") + "/Backpack"


def rider_template():
    return {"comment": "Generated by content/tools/make_rider_templates.py; edit the script, not this file.",
            "objects": [rider(at=(0, 0, 0))]}


# --- physics (fields as core/physics defines them) --------------------------------------

def physics_capsule_for_rider():
    # The rider's own collider, switched off while thrown off the bike.
    return [component("CapsuleCollider", {"radius": 0.2, "height": 1.2, "center": [0, 0.35, 0]})]


RAGDOLL_LIMBS = {
    # bone: (capsule radius, length with caps, centre in the bone's frame, axis 0 = x / 1 = y)
    "Hips": (0.14, 0.36, (0, 0.02, 0), 0),
    "Spine1": (0.14, 0.34, (0, 0.06, 0), 0),
    "Spine2": (0.15, 0.36, (0, 0.08, 0), 0),
    "Head": (0.11, 0.24, (0, 0.10, 0), 1),
    "LeftUpLeg": (0.07, 0.52, (0, -0.23, 0), 1),
    "LeftLeg": (0.055, 0.50, (0, -0.23, 0), 1),
    "LeftArm": (0.045, 0.34, (-0.145, 0, 0), 0),
    "LeftForeArm": (0.04, 0.32, (-0.135, 0, 0), 0),
}
for left in [k for k in RAGDOLL_LIMBS if k.startswith("Left")]:
    radius, height, (x, y, z), axis = RAGDOLL_LIMBS[left]
    RAGDOLL_LIMBS["Right" + left[4:]] = (radius, height, (-x, y, z), axis)

# Joint limits, degrees, about the bone's own axes from the rest pose: lowest
# and highest turn about x (the knee and hip bend), then the turn either way
# about y (the elbow and the arm's swing) and about z. Every joint limits all
# three, which the ragdoll set-up keeps as they are.
JOINT_LIMITS = {
    "Spine1": (-30, 30, 30, 30),
    "Spine2": (-30, 30, 30, 30),
    "Head": (-50, 50, 60, 40),
    "UpLeg": (-120, 40, 40, 40),
    "Leg": (-5, 140, 10, 10),
    "Arm": (-90, 90, 85, 85),
    "ForeArm": (-20, 20, 85, 20),
}
LOCKED, LIMITED = "locked", "limited"  # joint motions
LIMB_MASS = 5  # kg; the ragdoll set-up gives every part its own configured mass
# The joint drives towards the animated skeleton: N·m per radian, and N·m·s per
# radian. Soft enough that the body still falls like a body, firm enough that
# the thrown-up arms show.
RAGDOLL_DRIVE_STIFFNESS = 60
RAGDOLL_DRIVE_DAMPING = 4


def joint_limits(bone):
    for suffix, limits in JOINT_LIMITS.items():
        if bone == suffix or (bone.endswith(suffix) and bone[:-len(suffix)] in ("Left", "Right")):
            return limits
    raise KeyError(bone)


def ragdoll():
    def limb_components(name):
        if name not in RAGDOLL_LIMBS:
            return []
        radius, height, center, axis = RAGDOLL_LIMBS[name]
        comps = [component("RigidBody", {"mass": LIMB_MASS}),
                 component("CapsuleCollider", {"radius": radius, "height": height, "center": list(center),
                                               "direction": axis})]
        parent = BONES[name][0]
        while parent and parent not in RAGDOLL_LIMBS:
            parent = BONES[parent][0]
        if parent:
            low_x, high_x, y, z = joint_limits(name)
            comps.append(component("ConfigurableJoint", {
                "connectedBody": "Ragdoll/" + bone_path(parent),
                "xMotion": LOCKED, "yMotion": LOCKED, "zMotion": LOCKED,
                "angularXMotion": LIMITED, "angularYMotion": LIMITED, "angularZMotion": LIMITED,
                "lowAngularXLimit": {"limit": low_x}, "highAngularXLimit": {"limit": high_x},
                "angularYLimit": {"limit": y}, "angularZLimit": {"limit": z}}))
        return comps

    def build(name):
        kids = [build(c) for c, p, _ in SKELETON
                if p == name and not any(f in c for f in ("Thumb", "Index", "Middle", "Toe", "End"))]
        # Dressed as the rider is, with the same outfit objects to switch.
        kids[:0] = drawn_limb(name)
        kids += outfit_children().get(name, [])
        return obj(P + name, BONES[name][1], components=limb_components(name), children=kids)

    body = build("Hips")
    fingers = {n for n, _, _ in SKELETON if any(f in n for f in ("Thumb", "Index", "Middle"))}
    animated = skeleton_objects("Hips", "Ragdoll/AnimatedSkeleton", LIMB_TAG, {}, False, skip=fingers)
    skeleton = obj("AnimatedSkeleton", (0, 0, 0), components=[component("Animator", {
        "defaultState": "Fall", "states": [{"name": "Fall", "clipFile": clip_file("ragdoll_fall", keyed_clip("Fall", FALL, 1.2))}]})],
        children=[animated])
    # The imitation takes the rider's pose and the bike's velocity at the start of the fall.
    root = obj("Ragdoll", (0, 0, 0), components=[component("MotoRagdollJointImitation", {
        "limbTag": LIMB_TAG, "CharacterCopyAnimations": "Ragdoll/AnimatedSkeleton", "bodyPartMass": LIMB_MASS,
        "jointAngularDamping": RAGDOLL_DRIVE_DAMPING, "Stiffness": RAGDOLL_DRIVE_STIFFNESS,
        "launchVelocityMultiplier": 1})],
               children=[body, skeleton])
    return {"comment": "Generated by content/tools/make_rider_templates.py; edit the script, not this file.",
            "objects": [root]}


# --- output ---------------------------------------------------------------------------

def dumps(doc, indent=0):
    """JSON with lists of numbers on one line, everything else indented by two."""
    pad, inner = "  " * indent, "  " * (indent + 1)
    if isinstance(doc, dict):
        if not doc:
            return "{}"
        flat = all(isinstance(v, (int, float, bool, str)) or
                   (isinstance(v, list) and all(isinstance(x, (int, float)) for x in v)) for v in doc.values())
        if flat:
            line = "{" + ", ".join(f"{json.dumps(k)}: {dumps(v)}" for k, v in doc.items()) + "}"
            if len(line) + len(inner) <= 110:
                return line
        items = [f"{inner}{json.dumps(k)}: {dumps(v, indent + 1)}" for k, v in doc.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(doc, list):
        if all(isinstance(v, (int, float, bool, str)) for v in doc):
            return "[" + ", ".join(json.dumps(v) for v in doc) + "]"
        return "[\n" + ",\n".join(inner + dumps(v, indent + 1) for v in doc) + "\n" + pad + "]"
    return json.dumps(doc, ensure_ascii=False)


def main():
    def files():
        out = {os.path.join(TEMPLATES, "rider.json"): dumps(rider_template()) + "\n",
               os.path.join(TEMPLATES, "ragdoll.json"): dumps(ragdoll()) + "\n"}
        for name, clip in CLIPS.items():
            out[os.path.join(ANIMATIONS, name + ".json")] = dumps(clip) + "\n"
        return out
    write_or_check(__doc__, "make_rider_templates.py", files)


if __name__ == "__main__":
    main()
