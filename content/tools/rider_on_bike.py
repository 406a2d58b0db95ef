"""The rider's parts that hang on a bike template rather than on the rider:
the hand and foot targets on the handlebar and the frame, the tricks with
their poses, and the second camera with the camera switch.

Coordinates are the bike's: x right, y up, z forward, the axles at y = 0.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import make_rider_templates as rider_parts  # noqa: E402

bone_path = rider_parts.bone_path


def mounted_rider(s, seat, grips, ground_y, pegs):
    """The rider object on the seat, and the targets it leaves on the
    handlebar ("Handles") and on the bike's root, as (rider, handle_targets, frame_targets)."""
    name = s["name"]
    hands, feet = [], []
    mounts = {"hands": (name + "/Handles", tuple(s["steeringHead"]), hands), "feet": (name, (0, 0, 0), feet)}
    rider = rider_parts.rider(root_path=name + "/Rider", seat=seat, bike_grips=grips, ground_y=ground_y,
                              bike_pegs=pegs, collider=False, mounts=mounts)
    return rider, hands, feet


# The tricks, each a pose of some hand and foot targets while on a wheelie.
# A pose is (side, limb, where, Euler degrees): a hand's place is its offset
# from that shoulder (the arm reaches 0.56 m), a foot's is in the bike's frame,
# beside the rear wheel at the axle's height. A posed hand opens.
TRICKS = [
    {"name": "TrickOneHand", "mode": "AfterValue", "start": 25, "end": 0,
     "poses": [("Right", "hand", (0.25, 0.3, 0.05), (0, 0, -40))]},
    {"name": "TrickFootDown", "mode": "WheelieAngle", "start": 15, "end": 45, "handles": 15,
     "poses": [("Left", "foot", (-0.42, -0.3, -0.62), (0, 0, 0)),
               ("Left", "hand", (-0.35, 0.15, 0.1), (0, 0, 30))]},
]


def shoulder(side, seat):
    """Where a shoulder is in the bike's frame with the rider pitched as the IK pitches it off a wheelie
    (its extra lean plus the bike's 5 degrees)."""
    riding = rider_parts.world_pose(rider_parts.RIDING)
    arm, _ = riding[side + "Arm"]
    lean = rider_parts.euler((rider_parts.RIDING_LEAN_OFFSET + 5, 0, 0))
    return rider_parts.add(seat, rider_parts.rotate(lean, arm))


def tricks(s, seat):
    """The trick controller's object and one object per trick, all children of the bike."""
    name = s["name"]
    rider = name + "/Rider"
    objects = []
    for t in TRICKS:
        limbs, poses = [], []
        for side, kind, at, euler in t["poses"]:
            pose_name = side + kind.capitalize() + "Pose"
            if kind == "hand":
                at = rider_parts.add(shoulder(side, seat), at)
            pose = {"name": pose_name, "position": rider_parts.r(at)}
            if any(euler):
                pose["euler"] = list(euler)
            poses.append(pose)
            if kind == "hand":
                limb = {"limbToMove": name + "/Handles/" + side + "HandTarget",
                        "hand": rider + "/" + bone_path(side + "Hand"),
                        "tIk": rider + "/Rig/" + side.lower() + "HandIK"}
            else:
                limb = {"limbToMove": name + "/" + side + "FootTarget", "tIk": rider + "/Rig/" + side.lower() + "FootIK",
                        "willTouchGround": True}
            # During the trick the target hangs from the bike itself: the handlebar may turn under it.
            limb.update({"moveTo": name + "/" + t["name"] + "/" + pose_name, "parent": name})
            limbs.append(limb)
        fields = {"mode": t["mode"], "start": t["start"], "end": t["end"], "limbs": limbs}
        if t.get("handles"):
            fields.update({"willDisableHandles": True, "handleRotationWhenDisabled": t["handles"]})
        objects.append({"name": t["name"], "active": False, "components": [{"type": "ManobrasMD", "fields": fields}],
                        "children": poses})
    controller = {"name": "Tricks", "components": [{"type": "TricksController", "fields": {
        "tricks": [name + "/" + t["name"] for t in TRICKS]}}]}
    return [controller] + objects


def second_camera(s, seat):
    """Camera 2: just ahead of the rider's helmet, looking down the road."""
    head, _ = rider_parts.world_pose(rider_parts.RIDING)["Head"]
    at = tuple(round(seat[i] + head[i] + (0, 0.12, 0.22)[i], 4) for i in range(3))
    return {"name": "Camera2", "position": list(at), "euler": [10, 0, 0], "active": False, "components": [
        {"type": "Camera", "fields": {"fieldOfView": 70, "nearClip": 0.1, "farClip": 900}},
        {"type": "AudioListener"}]}


def camera_switch(s):
    """The camera switch, on the rider's own screen "Canvas CAMERA"."""
    return {"type": "TrocarCamera", "fields": {"camera2": s["name"] + "/Camera2", "angle": 10,
                                               "CairdaBAKES": s["name"]}}


def backpack(s):
    return rider_parts.backpack_path(s["name"] + "/Rider")
