"""The bikes' turn signals, hazard and brake light (make_bike_templates.py):
a SetasConfig on every signal lamp, the three signal icons on the rider's
screen, and the PiscaAlertaSetasSystem on the root that flashes them.

Each signal lamp is its own mesh with one material, so a left lamp names
material 0 as its left signal and -1 (none) as its right one. The tail lamp
doubles as the brake light.
"""

SIGNAL_SIDES = {"Left": (0, -1), "Right": (-1, 0)}  # side: (setaEsquerdaIndex, setaDireitaIndex)
ICONS = (("SetaEsquerda", "<", -60), ("PiscaAlerta", "!", 0), ("SetaDireita", ">", 60))


def _walk(o, path):
    yield o, path
    for c in o.get("children", []):
        yield from _walk(c, path + "/" + c["name"])


def _icon(name, text, x):
    return {"name": name, "components": [
        {"type": "RectLayout", "fields": {"anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0],
                                          "anchoredPosition": [x, 168], "extraSize": [40, 26]}},
        {"type": "Image", "fields": {"color": [1, 1, 1, 1], "pressable": False}}],
        "children": [{"name": "Label", "components": [
            {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "extraSize": [0, 0]}},
            {"type": "Text", "fields": {"text": text, "fontSize": 18, "color": [0.05, 0.05, 0.05, 1]}}]}]}


def wire_signals(root):
    """Adds the lamps' SetasConfig and the screen's icons to the bike `root`
    and returns the root's PiscaAlertaSetasSystem."""
    name = root["name"]
    lamps, tail = [], None
    for o, path in _walk(root, name):
        if o["name"].endswith("Signal"):
            side = "Left" if "Left" in o["name"] else "Right"
            left_index, right_index = SIGNAL_SIDES[side]
            o["components"].append({"type": "SetasConfig", "fields": {
                "setaDireitaIndex": right_index, "setaEsquerdaIndex": left_index}})
            lamps.append(path)
        elif o["name"] == "TailLight":
            tail = path
        elif o["name"] == "Canvas CAMERA":
            o["children"] += [_icon(*icon) for icon in ICONS]
            screen = path
    fields = {"SetaDireita": screen + "/SetaDireita", "SetaEsquerda": screen + "/SetaEsquerda",
              "PiscaAlerta": screen + "/PiscaAlerta", "setasConfig": lamps, "frequency": 0.4}
    if tail:
        fields.update({"TraseiraMesh": tail, "luzDeFreioIndex": 0})
    return {"type": "PiscaAlertaSetasSystem", "fields": fields}


# The siren's sounds (content/tools/make_sounds.py writes them).
SIREN_SOUNDS = (("Wail", "sounds/siren_wail.wav"), ("Yelp", "sounds/siren_yelp.wav"),
                ("HiLo", "sounds/siren_hilo.wav"))
SIREN_BAR_MESH = "meshes/siren_bar.obj"


def siren_bar_obj():
    """Two lamp blocks side by side, each its own material (usemtl), so one
    renderer carries both of the siren's lamps (unit size, centred)."""
    lines = ["# Written by content/tools/make_bike_templates.py; edit the tool, not this file."]
    faces = ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3))
    for k, (x0, x1) in enumerate(((-0.5, -0.03), (0.03, 0.5))):
        lines.append("usemtl lamp%d" % (k + 1))
        for x in (x0, x1):
            for y in (-0.5, 0.5):
                for z in (-0.5, 0.5):
                    lines.append("v %g %g %g" % (x, y, z))
        base = 8 * k + 1
        lines += ["f " + " ".join(str(base + i) for i in face) for face in faces]
    return "\n".join(lines) + "\n"


def add_siren(root, at):
    """Puts a two-lamp siren bar on the bike `root` at `at` and returns the root's SirenSystem."""
    name = root["name"]
    bar = {"name": "SirenBar", "position": [round(c, 4) for c in at], "scale": [0.16, 0.05, 0.06],
           "components": [{"type": "MeshRenderer", "fields": {"mesh": SIREN_BAR_MESH, "castShadows": False,
                                                                "materials": [
               {"name": name + "/SirenRed", "color": [0.9, 0.05, 0.05, 1], "emission": False,
                "emissionColor": [1, 0, 0, 1]},
               {"name": name + "/SirenRed2", "color": [0.9, 0.05, 0.05, 1], "emission": False,
                "emissionColor": [1, 0, 0, 1]}]}}],
           # One object per sound: a reference names an object, and takes its first source.
           "children": [{"name": sound, "components": [{"type": "AudioSource", "fields": {
               "clip": clip, "loop": True, "playOnStart": False, "spatialBlend": 1, "minDistance": 4,
               "maxDistance": 150}}]} for sound, clip in SIREN_SOUNDS]}
    root["children"].append(bar)
    path = name + "/SirenBar"
    return {"type": "SirenSystem", "fields": {"sirenMesh": path, "siren1Index": 0, "siren2Index": 1,
                                              "sirenSounds": [path + "/" + sound for sound, _ in SIREN_SOUNDS]}}
