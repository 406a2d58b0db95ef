"""The motorbikes' engine voice and hot exhaust, hung on a bike template made by make_bike_templates.py.

Four engine sounds on an "EngineSounds" child (accelerating, slowing down, idle,
rev cut) switched by the bike's AudioSystem from its replicated buttons; the
accelerating one is bent in pitch by MotoSound with the gear and speed. The
exhaust ("Exhaust", drawn by bike_models) heats under the rev cut and smokes
from its tip.
"""
import bike_models

ENGINE_SOUNDS = [
    # (object, clip, loops)
    ("Acelerando", "sounds/engine_loop_mid.wav", True),
    ("Reduzindo", "sounds/engine_slow.wav", False),
    ("Parado", "sounds/engine_idle.wav", True),
    ("Corte", "sounds/engine_cut.wav", True),
]
# A bigger, lower engine for the street bike: the same note an octave down.
ACCELERATING_CLIP = {"sport": "sounds/engine_loop_mid.wav", "street": "sounds/engine_loop_low.wav"}

# Pitch added to the note against the gear position (gear ratio + gear x 0.1):
# nothing in first, rising through the gears; the speed adds its own share.
ENGINE_RPM = {"keys": [[0, 0, 0.53, 0.53], [1.5, 0.8, 0.53, 0.53]]}

GLOW = {"name": "ExhaustGlow", "color": [0.35, 0.05, 0.03, 1], "emission": True, "emissionColor": [100, 0, 0, 100]}


def _child(root, name):
    for child in root["children"]:
        if child["name"] == name:
            return child
    raise SystemExit("%s has no %s to give a voice to" % (root["name"], name))


def _source(clip, loop, play_on_start=False):
    return {"type": "AudioSource", "fields": {"clip": clip, "loop": loop, "playOnStart": play_on_start,
                                              "spatialBlend": 1, "minDistance": 3, "maxDistance": 120}}


def add_engine_voice(root, look):
    """Adds the engine sounds and the exhaust's heat to the bike `root`; returns its AudioSystem."""
    name = root["name"]
    engine_path = name + "/EngineSounds"
    sounds = []
    for label, clip, loop in ENGINE_SOUNDS:
        if label == "Acelerando":
            clip = ACCELERATING_CLIP[look]
        o = {"name": label, "components": [_source(clip, loop)]}
        if label == "Acelerando":
            o["components"].append({"type": "MotoSound", "fields": {"engineRPM": ENGINE_RPM, "EngineFlow": 2}})
        sounds.append(o)
    root["children"].append({"name": "EngineSounds", "children": sounds})

    exhaust = _child(root, "Exhaust")
    normal = exhaust["components"][0]["fields"]["materials"][0]
    tip = [round(c, 4) for c in bike_models.EXHAUST_TIP[look]]
    smoke_path = name + "/ExhaustSmoke"
    exhaust["components"] += [
        {"type": "corteEscapamento", "fields": {"escapamento": name + "/Exhaust", "mat1": normal, "mat2": GLOW,
                                                "particle": smoke_path}},
        {"type": "CutHeatsExhaust"},
    ]
    # Shown while the exhaust glows; facing backwards, so the smoke trails the bike.
    root["children"].append({"name": "ExhaustSmoke", "active": False, "position": tip, "euler": [0, 180, 0],
                             "components": [{"type": "ParticleSystem", "fields": {
                                 "emissionRate": 30, "lifetime": 1.2, "speed": 1.5, "size": 0.12,
                                 "endSizeFactor": 4, "color": [0.35, 0.33, 0.32, 0.7],
                                 "endColor": [0.5, 0.5, 0.5, 0], "gravity": -0.15, "spread": 20}}]})
    return {"type": "AudioSystem", "fields": {
        "acelerando": engine_path + "/Acelerando", "reduzindo": engine_path + "/Reduzindo",
        "parado": engine_path + "/Parado", "corte": engine_path + "/Corte"}}
