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
