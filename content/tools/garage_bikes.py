"""The garage's bikes, in the bike numbering the whole game shares: the
menu's carousel (make_menu_scenes.py), the rooms' player spawner
(riding_kit.player_template) and the preference "IdBike" all count them in
this order. Each is a bike template; the carousel shows its drawn parts.
"""
import json
import os

TEMPLATES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "templates")

# (template, locked until unlocked, unlock panel). The sport bike is earned.
BIKES = [
    ("street", False, 0),
    ("bicycle", False, 0),
    ("moto", True, 0),
]


def templates():
    return [t for t, _, _ in BIKES]


def _root(template):
    with open(os.path.join(TEMPLATES, template + ".json"), encoding="utf-8") as f:
        return json.load(f)["objects"][0]


def wheel_radius(template):
    """The templates put the axles at the root: a bike stands this high above the ground."""
    wheel = next(c for c in _root(template)["children"] if c["name"] == "FrontWheel")
    return next(c for c in wheel["components"] if c["type"] == "SphereCollider")["fields"]["radius"]


def display_model(template, name):
    """The drawn parts of a bike template, for showing it where it is not ridden:
    every object keeps its place and only its mesh renderers remain (no bodies,
    controller, networking or screen). The seated rider is left out: posed by
    the riding code alone, it would stand through the bike. The root is
    renamed `name`."""
    root = _root(template)

    def drawn(o):
        kept = {k: v for k, v in o.items() if k in ("name", "position", "euler", "scale", "active")}
        meshes = [c for c in o.get("components", []) if c["type"] == "MeshRenderer"]
        if meshes:
            kept["components"] = meshes
        # The bike's own screen is drawn for its rider only.
        children = [drawn(c) for c in o.get("children", []) if c["name"] not in ("Canvas CAMERA", "Rider")]
        children = [c for c in children if c.get("components") or c.get("children")]
        if children:
            kept["children"] = children
        return kept

    model = drawn(root)
    model["name"] = name
    return model
