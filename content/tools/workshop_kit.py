"""The workshop's share of a bike template: what lets the rider paint it.

- Each paintable piece (bike_models.PAINTABLE) gets a ModPiece: a primary paint
  slot on its material 0. The tail section is two-tone (the lower half is the
  primary slot, the upper stripe the secondary one), and the front fender has
  only a secondary slot, so the menu shows every kind of slot list; the
  exhausts are chosen but not painted (no slot).
- The pieces are grouped in categories (Category components on the bike's
  "Oficina" child), each with the camera framing used while it is open. The
  motorbikes' exhaust category has two alternatives, one shown at a time.
- The bike gets the workshop controller, the camera pivot ("pivo camera") and
  the orbit rig child ("Orbit Rig"), switched off until the rider enters.
"""
from model_parts import DARK_METAL, CHROME, material, part, r4, rod

# Must match kRigChildName and kPivotChildName of game/workshop/LocalWorkshop.h.
RIG_CHILD = "Orbit Rig"
PIVOT_CHILD = "pivo camera"
TWO_TONE_MESH = "meshes/two_tone_box.obj"

# Names in the piece list, Portuguese as the rest of the game's labels.
PIECE_NAMES = {
    "Body": "Carenagem lateral", "Tank": "Tanque", "Fairing": "Bolha", "TailSection": "Rabeta",
    "FrontFender": "Paralama", "HeadlightShell": "Farol", "DownTube": "Tubo inferior", "SeatTube": "Tubo do banco",
    "LeftSeatStay": "Haste esquerda", "RightSeatStay": "Haste direita", "LeftTube": "Garfo esquerdo",
    "RightTube": "Garfo direito", "Exhaust": "Escape original", "ExhaustShort": "Escape curto",
}

# Category: label, its pieces, and the camera's middle orbit (height, radius in metres) while open.
CATEGORIES = {
    "sport": [("Carenagem", ["Body"], 0.5, 2.2), ("Tanque", ["Tank"], 0.9, 1.8), ("Bolha", ["Fairing"], 0.8, 2.0),
              ("Rabeta", ["TailSection"], 0.8, 1.8), ("Paralama", ["FrontFender"], 0.3, 1.6),
              ("Escapamento", ["Exhaust", "ExhaustShort"], 0.3, 1.8)],
    "street": [("Carenagem", ["Body"], 0.5, 2.2), ("Tanque", ["Tank"], 0.9, 1.8), ("Farol", ["HeadlightShell"], 0.8, 1.6),
               ("Rabeta", ["TailSection"], 0.8, 1.8), ("Paralama", ["FrontFender"], 0.3, 1.6),
               ("Escapamento", ["Exhaust", "ExhaustShort"], 0.3, 1.8)],
    "pedal": [("Quadro", ["Body", "DownTube", "SeatTube"], 0.6, 2.0),
              ("Traseira", ["LeftSeatStay", "RightSeatStay"], 0.6, 1.8), ("Garfo", ["LeftTube", "RightTube"], 0.6, 1.6)],
}
# The whole bike at a walk-around distance: the orbit as the rider enters.
WHOLE_BIKE_ORBIT = (1.2, 3.4)
PIVOT_HEIGHT = 0.6


def two_tone_box_obj():
    """A unit box cut across its height: the lower half is part 0, the upper half part 1."""
    lines = ["# Written by content/tools/make_bike_templates.py; edit the tool, not this file."]
    faces = ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3))
    for k, (y0, y1) in enumerate(((-0.5, 0.1), (0.1, 0.5))):
        lines.append("usemtl tone%d" % k)
        for x in (-0.5, 0.5):
            for y in (y0, y1):
                for z in (-0.5, 0.5):
                    lines.append("v %g %g %g" % (x, y, z))
        base = 8 * k + 1
        lines += ["f " + " ".join(str(base + i) for i in face) for face in faces]
    return "\n".join(lines) + "\n"


def _paths(o, prefix, out):
    path = prefix + o["name"] if prefix else o["name"]
    out.setdefault(o["name"], path)
    for child in o.get("children", []):
        _paths(child, path + "/", out)
    return out


def _find(o, name):
    if o["name"] == name:
        return o
    for child in o.get("children", []):
        found = _find(child, name)
        if found:
            return found
    return None


def _mod_piece(o, primary=True, secondary=False):
    o["components"].append({"type": "ModPiece", "fields": {
        "pieceName": PIECE_NAMES[o["name"]],
        "PrimaryColor": {"index": 0, "enabled": primary},
        "SecondaryColor": {"index": 1 if primary else 0, "enabled": secondary}}})


def _short_exhaust(s, exhaust):
    """The alternative silencer: a stubby can where the long one ends, hidden until chosen."""
    name = s["name"]
    start = (0.1, -0.14, 0.02) if s["look"] == "sport" else (0.13, -0.13, 0.12)
    end = (0.15, 0.02, -0.32) if s["look"] == "sport" else (0.17, 0.0, -0.42)
    short = rod("ExhaustShort", start, end, 0.14, material(name + "/ExhaustShort", CHROME))
    short["active"] = False
    return short


def add_workshop(s, root, components):
    """Adds the workshop's pieces, categories, pivot and rig to the bike `root`."""
    name = s["name"]
    look = s["look"]
    if look != "pedal":
        tail = _find(root, "TailSection")
        renderer = tail["components"][0]["fields"]
        renderer["mesh"] = TWO_TONE_MESH
        renderer["materials"].append(material(name + "/TailSectionStripe", (0.95, 0.95, 0.95)))
        exhaust = _find(root, "Exhaust")
        root["children"].insert(root["children"].index(exhaust) + 1, _short_exhaust(s, exhaust))
    for piece in {p for _, pieces, _, _ in CATEGORIES[look] for p in pieces}:
        o = _find(root, piece)
        if piece == "FrontFender":
            _mod_piece(o, primary=False, secondary=True)
        elif piece.startswith("Exhaust"):
            # Chosen, not painted: the rev cut swaps the exhaust's materials for its glow.
            _mod_piece(o, primary=False, secondary=False)
        else:
            _mod_piece(o, primary=True, secondary=(piece == "TailSection"))
    paths = _paths(root, "", {})
    categories = []
    for label, pieces, height, radius in CATEGORIES[look]:
        focus = _find(root, pieces[0])
        # Frame the category from a point at its first piece's height, over the bike's centre line.
        pivot = {"name": "Pivo", "position": r4((0, max(focus["position"][1], 0.3), focus["position"][2]))}
        categories.append({"name": label, "components": [{"type": "Category", "fields": {
            "categoryName": label, "pieces": [paths[p] for p in pieces],
            "pivoPosition": name + "/Oficina/" + label + "/Pivo", "height": height, "radius": radius}}],
            "children": [pivot]})
    root["children"].append({"name": "Oficina", "children": categories})
    root["children"].append({"name": PIVOT_CHILD, "position": [0, PIVOT_HEIGHT, 0]})
    height, radius = WHOLE_BIKE_ORBIT
    root["children"].append({"name": RIG_CHILD, "components": [{"type": "FreeLookRig", "enabled": False, "fields": {
        "orbits": [{"height": 2.6, "radius": 2.4}, {"height": height, "radius": radius},
                   {"height": 0.3, "radius": 2.6}],
        "follow": name + "/" + PIVOT_CHILD}}]})
    components.append({"type": "ControleOficina", "fields": {}})
