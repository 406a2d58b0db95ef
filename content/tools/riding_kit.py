"""What every riding map carries besides its streets (make_city_scenes.py):
the sun and the three sky looks, the chase and minimap cameras, the local
bike with its touch controls, the rider's screen, the workshop's logic and
screen, the networking object, the loading overlay, the police cars, the delivery jobs and the minimap.

Screen elements are named after the field or the operation that will use
them (`respawnBtn`, `SwitchCamera`, `MessageSend`, ...). Where the component
that acts on an element does not exist yet, the element is present and does
nothing; its "comment" says what it is for.
"""
import garage_bikes
import minimap_picture
from city_parts import group, marker, paint, renderer, vec

CANVAS = "ControllerCanvas"
# The local bike's turn signals, which the three signal buttons switch.
SIGNALS = ("Moto", "PiscaAlertaSetasSystem")
MINIMAP_FRAME = 180  # canvas units a side
MINIMAP_SPAN = 260  # metres of the map the frame shows across


def sun(euler, intensity, rgb=(1, 0.97, 0.9)):
    return {"name": "Sun", "euler": vec(*euler), "components": [{"type": "Light", "fields": {
        "type": "directional", "color": [rgb[0], rgb[1], rgb[2], 1], "intensity": intensity, "shadows": "soft"}}]}


def sky_cycle(looks, active):
    """The morning, afternoon and night skies as objects with a Sky each; the
    active one sets the scene's sky when it is created, the sky cycle switches
    between them later. `looks` maps a name to the Sky fields."""
    children = []
    for name, fields in looks.items():
        o = {"name": name, "components": [{"type": "Sky", "fields": fields}]}
        if name != active:
            o["active"] = False
        children.append(o)
    cycle = {"type": "TrocameuSkybox", "fields": {
        "skyboxManha": "SkyCycle/SkyManha", "skyboxTarde": "SkyCycle/SkyTarde", "skyboxNoite": "SkyCycle/SkyNoite"}}
    return {"name": "SkyCycle", "components": [cycle], "children": children}


def cameras(target, far_clip, background):
    """`target` is the bike the camera starts on; None where bikes are spawned
    per player, as the local rider's bike points the camera at itself."""
    main = {"name": "Main Camera", "tag": "MainCamera", "position": vec(0, 3, -7), "components": [
        {"type": "Camera", "fields": {"fieldOfView": 60, "nearClip": 0.3, "farClip": far_clip,
                                      "background": [background[0], background[1], background[2], 1]}},
        {"type": "AudioListener"},
        {"type": "MotoCamera", "fields": {"distance": 7, "height": 2.2, "heightDamping": 2, "lookAtHeight": 1.6,
                                          "rotationSnapTime": 0.3}},
        {"type": "MotoPerfectMouseLook", "fields": {"autoRotate": True, "sensitivity": [2, 2], "smoothing": [3, 3],
                                                    "clampInDegrees": [360, 180]}},
        {"type": "MotoTPSCamSwitch", "fields": {"target": target} if target else {}},
    ]}
    # Looks straight down on the map from high above; the minimap draws what it sees.
    minimap = {"name": "MinimapCamera", "position": vec(0, 220, 0), "euler": vec(90, 0, 0), "components": [
        {"type": "Camera", "fields": {"fieldOfView": 50, "nearClip": 1, "farClip": 400, "depth": -1,
                                      "drawSky": False}}]}
    return [main, minimap]


def local_bike(position, yaw):
    """A map without rooms rides the moto placed on the first spawn point; it
    carries its touch controls from its template."""
    return [
        {"name": "Moto", "template": "moto", "position": vec(position[0], position[1] + 0.34, position[2]),
         "euler": vec(0, yaw, 0)},
    ]


def _rect(anchor, pos, size, pivot=(0.5, 0.5)):
    return {"type": "RectLayout", "fields": {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": list(pivot),
                                             "anchoredPosition": list(pos), "extraSize": list(size)}}


def _fill():
    return {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "extraSize": [0, 0]}}


def _label(text, size=24, rgb=(0.05, 0.05, 0.05)):
    return {"name": "Label", "components": [_fill(), {"type": "Text", "fields": {
        "text": text, "fontSize": size, "color": [rgb[0], rgb[1], rgb[2], 1]}}]}


def _button(name, text, anchor, pos, size, rgba, active=True, tag=None, extra=None, comment=None, font=24,
            on_click=None):
    """`on_click` lists (object, component, operation) the button calls."""
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if comment:
        o["comment"] = comment
    button = {"type": "Button"}
    if on_click:
        # (object, component, operation[, bound argument])
        button["fields"] = {"onClick": [dict({"target": c[0], "component": c[1], "op": c[2]},
                                             **({"arg": c[3]} if len(c) > 3 else {})) for c in on_click]}
    o["components"] = [_rect(anchor, pos, size), {"type": "Image", "fields": {"color": list(rgba)}},
                       button] + (extra or [])
    o["children"] = [_label(text, font)]
    if not active:
        o["active"] = False
    return o


def _hold(direction, key=None, alternate=None):
    fields = {"direction": direction}
    if key:
        fields["buttonPress"] = key
    if alternate:
        fields["alternateButtonPress"] = alternate
    return [{"type": "MobileButtonHandler", "fields": fields}]


OPTIONS = "Options"


def _options(button):
    """Binds the button to the OptionsMenu operation it is named after."""
    for c in button["components"]:
        if c["type"] == "Button":
            c["fields"] = {"onClick": [{"target": OPTIONS, "component": "OptionsMenu", "op": button["name"]}]}
    return button


def _caption(text, pos):
    return {"name": "Caption", "components": [_rect((0.5, 0.5), pos, (110, 30)), {"type": "Text", "fields": {
        "text": text, "fontSize": 16, "color": [1, 1, 1, 1]}}]}


def _options_slider(name, pos, low, high, component, op):
    return {"name": name, "components": [_rect((0.5, 0.5), pos, (230, 26)), {"type": "Slider", "fields": {
        "minValue": low, "maxValue": high, "value": high,
        "onValueChanged": [{"target": OPTIONS, "component": component, "op": op}]}}]}


def _options_toggle(name, pos):
    return {"name": name, "components": [_rect((0.5, 0.5), pos, (40, 40)), {"type": "Toggle", "fields": {
        "checked": True, "onValueChanged": [{"target": OPTIONS, "component": "OptionsMenu", "op": name}]}}]}


def options_logic():
    """The options panel's operations, the mixer its volume drives, the stored
    render distance, and pause (P, or Escape with the panel)."""
    return {"name": OPTIONS, "components": [
        {"type": "AudioMixer"},
        {"type": "OptionsMenu", "fields": {"mixer": OPTIONS, "light": "Sun",
                                           "configuraçao": CANVAS + "/OptionsPanel"}},
        {"type": "PlayerSettings", "fields": {"renderDistanceSlider": CANVAS + "/OptionsPanel/renderDistanceSlider"}},
        {"type": "GameController"},
        {"type": "PauseMenuKey", "fields": {"gameController": OPTIONS, "options": OPTIONS}}]}


def minimap(view):
    """The frame in the top right corner: the map's picture (`player`) slides
    under it so that the rider's mark in its centre stays on the bike.
    `view` is the picture's path and the square (centre x, centre z, side in
    metres) it covers."""
    picture, (cx, cz, side) = view
    size = side * MINIMAP_FRAME / MINIMAP_SPAN  # canvas units of the whole picture
    ratio = size / side
    return {"name": "Minimap", "components": [
        _rect((1, 1), (-110, -180), (MINIMAP_FRAME, MINIMAP_FRAME)),
        {"type": "Image", "fields": {"color": [0, 0, 0, 0.35], "clipChildren": True, "pressable": False}},
        {"type": "Minimap", "fields": {
            "ReferencePoints": [vec(size, size, 0), vec(side, side, 0)], "offset": vec(-cx * ratio, -cz * ratio),
            "player": CANVAS + "/Minimap/player"}}],
            "children": [
                {"name": "player", "components": [_rect((0.5, 0.5), (0, 0), (size, size)), {"type": "Image", "fields": {
                    "picture": picture, "color": [1, 1, 1, 0.85], "pressable": False}}]},
                {"name": "Arrow", "components": [_rect((0.5, 0.5), (0, 0), (12, 12)),
                                                 {"type": "Image", "fields": {"color": [1, 0.3, 0.2, 1],
                                                                              "pressable": False}}]}]}


def rider_screen(minimap_view, networked=False):
    """The riding controls and the rider's buttons, on one canvas; in a room
    the leave button leaves it, and the bike's buttons go to the local bike
    through the networking object's LocalBikeForward."""
    bike = "Multiplayer" if networked else "Moto"
    signals = (bike, "LocalBikeForward" if networked else SIGNALS[1])
    grey, green, red, yellow = (1, 1, 1, 0.45), (0.55, 1, 0.55, 0.55), (1, 0.55, 0.55, 0.55), (1, 1, 0.5, 0.55)
    low_l, low_r, top_l, top_r = (0, 0), (1, 0), (0, 1), (1, 1)
    small = (110, 56)
    children = [
        {"name": "Joystick", "components": [
            {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [0.45, 0.75], "pivot": [0, 0],
                                              "extraSize": [0, 0]}},
            {"type": "FloatingJoystick", "fields": {"backgroundSize": 180, "knobSize": 70}}]},
        _button("Left", "<", low_l, (110, 110), (140, 140), grey, tag="Left", extra=_hold(-1, "A", "Left"), font=28),
        _button("Right", ">", low_l, (280, 110), (140, 140), grey, tag="Right", extra=_hold(1, "D", "Right"), font=28),
        _button("Throttle", "GAS", low_r, (-110, 110), (140, 140), green, extra=_hold(1, "W", "Up"), font=28),
        _button("Brake", "BRAKE", low_r, (-280, 110), (140, 140), red, tag="Backward", extra=_hold(-1, "S", "Down"),
                font=28),
        _button("Throttle2", "GAS", low_r, (-110, 280), (140, 140), (0.55, 1, 0.55, 0.4), extra=_hold(1), font=28),
        _button("Wheelie", "WHEELIE", low_r, (-280, 280), (140, 140), yellow, extra=_hold(1, "Space"), font=28),
        # Held, the engine bounces off its limiter and the exhaust heats (AudioSystem.corteBtn).
        _button("RevCut", "CORTE", low_r, (-450, 280), (110, 110), (1, 0.7, 0.4, 0.5), extra=_hold(1, "C"), font=22),
        # The rider's buttons along the top.
        _button("DestroyThis", "SAIR", top_l, (70, -40), small, red,
                comment="RelayConnector.DestroyThis: leave the room",
                on_click=[("Multiplayer", "RelayConnector", "DestroyThis")] if networked else None),
        _options(_button("Configabrir", "OPCOES", top_l, (190, -40), small, grey)),
        _button("SwitchCamera", "CAMERA", top_r, (-70, -40), small, grey,
                on_click=[("Multiplayer", "LocalBikeForward", "SwitchCamera") if networked else
                          ("Moto/Canvas CAMERA", "TrocarCamera", "SwitchCamera")]),
        *trick_buttons(CANVAS),
        _button("StartStopSiren", "SIRENE", top_r, (-190, -40), small, grey,
                on_click=[(bike, "LocalBikeForward" if networked else "SirenSystem", "StartStopSiren")]),
        _button("ActivateSetaEsquerda", "<<", (0.5, 0), (-130, 50), (90, 56), yellow,
                on_click=[signals + ("ActivateSetaEsquerda",)]),
        _button("ActivatePiscaAlerta", "/!\\", (0.5, 0), (0, 50), (90, 56), red,
                on_click=[signals + ("ActivatePiscaAlerta",)]),
        _button("ActivateSetaDireita", ">>", (0.5, 0), (130, 50), (90, 56), yellow,
                on_click=[signals + ("ActivateSetaDireita",)]),
        # Shown by their components when they apply.
        respawn_button(green, yellow),
        _with_argument(_button("enterOficinaBtn", "OFICINA", (0.5, 0.5), (0, -40), (200, 60), yellow, active=False,
                               on_click=[(WORKSHOP, "OficinaSystem", "EnterOficina")]), True),
        _button("getPackageBtn", "PEGAR", (0.5, 0.5), (-120, -130), (180, 60), green, active=False,
                on_click=[("DeliverySystem", "DeliverySystem", "RandomizeDeliverPackagePoint")]),
        _button("deliverPackageBtn", "ENTREGAR", (0.5, 0.5), (120, -130), (180, 60), green, active=False,
                on_click=[("DeliverySystem", "DeliverySystem", "AddMoney"),
                          ("DeliverySystem", "DeliverySystem", "RandomizeGetPackagePoint")]),
        {"name": "moneyText", "components": [
            _rect((0.5, 1), (0, -40), (240, 50)), {"type": "Text", "fields": {
                "text": "R$ 0", "fontSize": 30, "color": [1, 0.95, 0.4, 1]}}]},
        # Console: the scrolling list first and the text input third, as the console finds them.
        {"name": "Console", "comment": "Console: chat lines, MessageSend sends the typed text", "components": [
            _rect(top_l, (20, -100), (330, 150), pivot=(0, 1)),
            {"type": "Console", "fields": {"textBoxTemplate": CANVAS + "/Console/TextBox"}}], "children": [
            {"name": "Scroll", "components": [
                {"type": "RectLayout", "fields": {"anchorMin": [0, 0.25], "anchorMax": [1, 1], "extraSize": [0, 0]}},
                {"type": "ScrollList", "fields": {"backgroundColor": [0, 0, 0, 0.15],
                                                  "content": CANVAS + "/Console/Scroll/Content"}}],
             "children": [{"name": "Content", "components": [
                 {"type": "RectLayout", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                   "extraSize": [0, 0]}}]}]},
            {"name": "MessageSend", "components": [
                {"type": "RectLayout", "fields": {"anchorMin": [0.75, 0], "anchorMax": [1, 0.22],
                                                  "extraSize": [0, 0]}},
                {"type": "Image", "fields": {"color": list(green)}},
                {"type": "Button", "fields": {"onClick": [
                    {"target": CANVAS + "/Console", "component": "Console", "op": "MessageSend"}]}}],
             "children": [_label("ENVIAR", 18)]},
            {"name": "Message", "components": [
                {"type": "RectLayout", "fields": {"anchorMin": [0, 0], "anchorMax": [0.73, 0.22],
                                                  "extraSize": [0, 0]}},
                {"type": "TextInput", "fields": {"maxLength": 120, "placeholder": "mensagem...", "fontSize": 18}}]},
            # One chat line, copied into the list's content for every line.
            {"name": "TextBox", "active": False, "components": [
                {"type": "RectLayout", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                  "anchoredPosition": [0, 0], "extraSize": [-8, 20]}},
                {"type": "TextBox"}],
             "children": [{"name": "Line", "components": [_fill(), {"type": "Text", "fields": {
                 "text": "", "fontSize": 16, "color": [1, 1, 1, 1]}}]}]},
        ]},
        minimap(minimap_view),
        {"name": "OptionsPanel", "active": False, "comment": "OptionsMenu's panel", "components": [
            _rect((0.5, 0.5), (0, 0), (420, 360)), {"type": "Image", "fields": {"color": [0.1, 0.1, 0.12, 0.85]}}],
         "children": [
             _options(_button("Confgfechar", "X", top_r, (-30, -30), (44, 44), red)),
             _options(_button("high", "ALTO", (0.5, 1), (-130, -90), (110, 56), grey)),
             _options(_button("Med", "MEDIO", (0.5, 1), (0, -90), (110, 56), grey)),
             _options(_button("low", "BAIXO", (0.5, 1), (130, -90), (110, 56), grey)),
             _options(_button("RESETT", "RESET", (0.5, 0), (0, 60), (200, 60), yellow)),
             _caption("VOLUME", (-140, 35)),
             _options_slider("SetVolume", (50, 35), -80, 0, "OptionsMenu", "SetVolume"),
             _caption("DISTANCIA", (-140, -10)),
             _options_slider("renderDistanceSlider", (50, -10), 100, 1000, "PlayerSettings",
                             "OnRenderDistanceChanged"),
             _caption("SOMBRAS", (-140, -60)),
             _options_toggle("SetShadows", (-60, -60)),
             _caption("JOYSTICK", (40, -60)),
             _options_toggle("SetMode", (120, -60))]},
    ]
    return {"name": CANVAS, "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "scaleWithScreen": True,
                                      "heightWeight": 0.5}},
        _fill(), {"type": "ChangeTrick"},
        # The reset of the options puts the local bike back on the first spawn point.
        {"type": "CanvasSwitch", "fields": {"respawnBtn": CANVAS + "/respawnBtn", "Spawn": "SpawnPoints/Spawner0"}}],
        "children": children}


# The trick choice: (bound trick index, caption); -1 is no trick. The indices
# are those of the bikes' trick lists (content/tools/rider_on_bike.py).
TRICK_CHOICES = [(-1, "SEM"), (0, "UMA MAO"), (1, "PE")]


def trick_buttons(canvas):
    """One button per trick, named SelectTrick:<index>, in a row below the top buttons and clear of the minimap."""
    return [_button("SelectTrick:%d" % index, caption, (1, 1), (-290 - 110 * k, -100), (100, 50), (1, 1, 1, 0.45),
                    font=18, on_click=[(canvas, "ChangeTrick", "SelectTrick", index)])
            for k, (index, caption) in enumerate(TRICK_CHOICES)]


WORKSHOP = "OficinaSystem"
WORKSHOP_CANVAS = "OficinaCanvas"


def _with_argument(button, argument):
    """Gives the button's bindings the fixed argument their operation takes."""
    for c in button["components"]:
        if c["type"] == "Button":
            for binding in c["fields"]["onClick"]:
                binding["arg"] = argument
    return button


def workshop_system(hidden):
    """The workshop spot's logic: the enter button near the spot, and what
    hides while the rider is inside (`hidden`, paths of the map's objects)."""
    return {"name": WORKSHOP, "components": [{"type": "OficinaSystem", "fields": {
        "enterOficinaBtn": CANVAS + "/enterOficinaBtn", "oficinaPlace": "Workshop/oficinaPlace",
        "ControllerCanvas": CANVAS, "oficinaCanvas": WORKSHOP_CANVAS, "objsToDeactivate": list(hidden)}}]}


def workshop_screen():
    """The workshop's canvas: the list of categories or pieces on the left
    (entries copied from the two hidden templates and named after what they
    do, "GetPieces:<category>" and "SetPiece:<index>"), the colour panel on
    the right (picker and slot dropdown, shown once a paintable piece is
    picked), and the back button, which steps back to the categories or leaves."""
    menu = WORKSHOP_CANVAS + "/Menu"
    grey, blue = (1, 1, 1, 0.55), (0.55, 0.75, 1, 0.7)
    entry = ((0.5, 1), (0, -30), (260, 52))

    def template(name, holder, op, children):
        return {"name": name, "active": False, "components": [
            _rect(*entry), {"type": "Image", "fields": {"color": list(blue)}},
            {"type": "Button", "fields": {"onClick": [{"target": menu + "/" + name, "component": holder, "op": op}]}},
            {"type": holder}], "children": children}

    icon = {"name": "Icon", "components": [_rect((0, 0.5), (26, 0), (40, 40)), {"type": "Image", "fields": {
        "color": [1, 1, 1, 1], "pressable": False}}]}
    # The canvas and its colour panel are shown in the file, so that their
    # components are created with the scene (the slot and colour controllers
    # take their class-wide places then); the workshop's logic hides the canvas
    # as it is created, after them, and the menu hides the panel when it starts.
    # A drag across the middle third turns the orbit camera round the bike.
    return {"name": WORKSHOP_CANVAS, "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "scaleWithScreen": True,
                                      "heightWeight": 0.5, "sortOrder": 1}}, _fill(), {"type": "DragCamera"}],
            "children": [
                _with_argument(_button("EnterOficina:false", "VOLTAR", (0, 1), (90, -40), (150, 56), grey,
                                       on_click=[(WORKSHOP, "OficinaSystem", "EnterOficina")]), False),
                {"name": "Menu", "components": [
                    _rect((0, 0.5), (170, -30), (300, 560)), {"type": "Image", "fields": {"color": [0, 0, 0, 0.3]}},
                    {"type": "OficinaMenu", "fields": {
                        "categoriaTemplate": menu + "/CategoryTemplate", "PieceTemplate": menu + "/PieceTemplate",
                        "ContentsPanel": menu + "/Contents", "ColorSelector": WORKSHOP_CANVAS + "/ColorSelector"}}],
                 "children": [
                     {"name": "Contents", "components": [_fill()]},
                     template("CategoryTemplate", "CategoryHolder", "GetPieces", [_label("", 22)]),
                     template("PieceTemplate", "PieceHolder", "SetPiece", [_label("", 20), icon])]},
                {"name": "ColorSelector", "components": [
                    _rect((1, 0.5), (-170, 0), (300, 360))], "children": [
                    {"name": "Picker", "components": [
                        _rect((0.5, 0), (0, 150), (280, 260)),
                        {"type": "ColorPicker", "fields": {"onColorChanged": [{
                            "target": WORKSHOP_CANVAS + "/ColorSelector/Picker",
                            "component": "OficinaColorPickerController", "op": "ChangeColorFalse"}]}},
                        {"type": "OficinaColorPickerController"}]},
                    {"name": "Slot", "components": [
                        _rect((0.5, 1), (0, -30), (280, 50)),
                        {"type": "Dropdown", "fields": {"onValueChanged": [{
                            "target": WORKSHOP_CANVAS + "/ColorSelector/Slot",
                            "component": "OficinaDropdownController", "op": "SelectMaterial"}]}},
                        {"type": "OficinaDropdownController"}]}]}]}


def loading_screen():
    """The overlay shown while a room connects; the relay connector shows and hides it."""
    return {"name": "LoadingScreen", "tag": "LoadingScreen", "active": False, "components": [
        {"type": "Canvas", "fields": {"referenceResolution": [1280, 720], "scaleWithScreen": True,
                                      "heightWeight": 0.5, "sortOrder": 10}}, _fill()],
            "children": [
                {"name": "Backdrop", "components": [
                    _fill(), {"type": "Image", "fields": {"color": [0.05, 0.06, 0.08, 1]}}]},
                {"name": "Text", "components": [_rect((0.5, 0.5), (0, 0), (600, 80)), {"type": "Text", "fields": {
                    "text": "Carregando...", "fontSize": 40, "color": [1, 1, 1, 1]}}]}]}


# The interstitial and rewarded placements of a riding map, each on an object
# of its own: the respawn counter shows them, and leaving a room shows the
# interstitial (the relay connector names its object).
INTERSTITIAL = "Adverts/Interstial"


def adverts():
    return {"name": "Adverts", "children": [{"name": "Interstial", "components": [{"type": "Interstial"}]},
                                             {"name": "Rewarded", "components": [{"type": "Rewarded"}]}]}


def respawn_button(rgba, warning):
    """Shown by CanvasSwitch while the rider is off the bike; its Respawn puts the
    rider back and counts: the counter text under it, the warning icon above
    it before the respawn that brings an advert."""
    path = CANVAS + "/respawnBtn"
    button = _button("respawnBtn", "RESPAWN", (0.5, 0.5), (0, 60), (220, 70), rgba, active=False,
                     comment="CanvasSwitch.respawnBtn", on_click=[(path, "Respawn", "RespawnPlayer")],
                     extra=[{"type": "Respawn", "fields": {"icon": path + "/icon",
                                                           "respawnCountText": path + "/respawnCountText"}}])
    button["children"] += [
        {"name": "respawnCountText", "components": [_rect((0.5, 0), (0, -18), (260, 30)), {"type": "Text", "fields": {
            "text": "Respawn Count: 0", "fontSize": 20, "color": [1, 1, 1, 1]}}]},
        {"name": "icon", "active": False, "components": [_rect((0.5, 1), (0, 26), (40, 40)),
                                                         {"type": "Image", "fields": {"color": list(warning)}}],
         "children": [_label("!", 28)]},
    ]
    return button


def multiplayer_object(networked=False):
    """The networking layer. In a room it also carries the relay connector,
    which reads the mode the menu stored, and the name plates; every player
    gets a `player` object whose spawner asks the host for that player's bike.
    A host that goes silent is given up after 4 s."""
    if not networked:
        return {"name": "Multiplayer", "tag": "MultiplayerObj", "components": [
            {"type": "NetManager", "fields": {"tickRate": 30}},
            {"type": "EnetTransport", "fields": {"maxClients": 8}}]}
    return {"name": "Multiplayer", "tag": "MultiplayerObj", "components": [
        {"type": "NetManager", "fields": {"tickRate": 30, "playerTemplate": "player"}},
        {"type": "EnetTransport", "fields": {"maxClients": 8, "timeoutSeconds": 4}},
        {"type": "RelayConnector", "fields": {"loadingScreen": "LoadingScreen", "controlsScreen": CANVAS,
                                              "Interstial": INTERSTITIAL}},
        {"type": "ShowNames"},
        {"type": "LocalBikeForward", "fields": {"operations": [
            "StartStopSiren", "ActivateSetaEsquerda", "ActivatePiscaAlerta", "ActivateSetaDireita",
            "SwitchCamera"]}}]}


def player_template():
    """content/templates/player.json: the per-player object of a room, which
    spawns the garage's bike ("IdBike") from the garage's list of templates."""
    return {"comment": "Written by content/tools/make_city_scenes.py; edit the tool, not this file.",
            "objects": [{"name": "Player", "components": [
                {"type": "NetObject", "fields": {"templateName": "player"}},
                {"type": "PlayerSpawner", "fields": {"bikeTemplates": garage_bikes.templates(), "spawnLift": 0.34}}]}]}


def police_car(position, yaw, prefix, name="PoliceCar"):
    """A police car at its start: a kinematic body (solid for the bikes, left
    out of the navigation bake) that its nav-mesh agent drives after the bike,
    wearing the police car model (its axles are the wheels the chase spins).
    The agent is tuned to keep up with a bike on the city's streets and to
    take the corners of a street grid without running wide into the kerbs."""
    model = name + "/Model"
    return {"name": name, "position": vec(*position), "euler": vec(0, yaw, 0), "components": [
                {"type": "RigidBody", "fields": {"mass": 1400, "kinematic": True}},
                {"type": "BoxCollider", "fields": {"center": [0, 0.75, 0], "size": [1.8, 1.4, 4.6]}},
                {"type": "NavMeshAgent", "fields": {"speed": 16, "acceleration": 9, "angularSpeed": 240,
                                                    "stoppingDistance": 3}},
                {"type": "Policia", "fields": {"RodaD": model + "/FrontWheels", "RodaT": model + "/RearWheels"}}],
            "children": [{"name": "Model", "template": "police_car"}]}

def delivery_markers():
    """The two marker templates, kept hidden: a ring on the ground with a
    beacon over it where a package waits, and a beacon over the drop point.
    Each beacon is the label the delivery system measures the distance to;
    it grows with the distance from the camera so that it shows from afar."""
    pick = paint("DeliveryPickUp", (0.2, 0.9, 0.3), emission=(0.3, 1.6, 0.4))
    drop = paint("DeliveryDrop", (1.0, 0.6, 0.1), emission=(1.8, 0.9, 0.1))

    def label(name, path, mat):
        return {"name": name, "components": [{"type": "DeliveryDistance", "fields": {"distanceText": path + "/Text"}}],
                # The distance, drawn in the world above the beacon; the label's growth keeps its size on screen.
                "children": [{"name": "Text", "position": vec(0, 9, 0), "components": [
                                 {"type": "Canvas", "fields": {"worldSpace": True, "referenceResolution": [160, 40],
                                                               "unitsPerMetre": 20}},
                                 {"type": "Text", "fields": {"text": "", "fontSize": 28, "color": [1, 1, 1, 1],
                                                             "pressable": False}}]},
                             {"name": "Beacon", "position": vec(0, 6, 0), "scale": vec(2.5, 2.5, 2.5),
                              "components": [renderer("sphere", mat, shadows=False)]}]}

    get = {"name": "GetPackageMarker", "children": [
        {"name": "Ring", "position": vec(0, 0.2, 0), "scale": vec(4, 0.05, 4),
         "components": [renderer("cylinder", pick, shadows=False)]},
        label("Label", "DeliveryMarkers/GetPackageMarker/Label", pick)]}
    deliver = label("DeliverPackageMarker", "DeliveryMarkers/DeliverPackageMarker", drop)
    return group("DeliveryMarkers", [get, deliver], active=False)


def delivery_system(gets, delivers):
    return {"name": "DeliverySystem", "components": [{"type": "DeliverySystem", "fields": {
        "getPackageTemplate": "DeliveryMarkers/GetPackageMarker",
        "deliverPackageTemplate": "DeliveryMarkers/DeliverPackageMarker",
        "getPackageBtn": CANVAS + "/getPackageBtn", "deliverPackageBtn": CANVAS + "/deliverPackageBtn",
        "moneyText": CANVAS + "/moneyText",
        "getPoints": [f"GetPoints/GetPoint{k}" for k in range(len(gets))],
        "deliverPoints": [f"DeliverPoints/DeliverPoint{k}" for k in range(len(delivers))]}}]}


def riding_map(name, seed, lighting, world, places, police, far_clip, background, networked=False):
    """A whole riding map: `lighting` the sun and the sky cycle, `world` the
    map's own groups, `places` the spawn points, pick-up and delivery spots
    ((x, y, z), yaw) and the workshop group, `police` the police cars; the
    kit's objects go round them. A `networked` map is a room: each player's
    bike is spawned on a spawn point; otherwise the moto stands on the first."""
    spawns, gets, delivers, workshop = places
    first = spawns[0]
    view = (minimap_picture.path_of(name), minimap_picture.area_of(world))
    objects = lighting + world + [
        group("Workshop", workshop), group("SpawnPoints", spawns),
        group("GetPoints", [marker(f"GetPoint{k}", p, yaw) for k, (p, yaw) in enumerate(gets)]),
        group("DeliverPoints", [marker(f"DeliverPoint{k}", p, yaw) for k, (p, yaw) in enumerate(delivers)]),
        *police, delivery_markers(), delivery_system(gets, delivers), adverts(), multiplayer_object(networked),
        rider_screen(view, networked), workshop_screen(), workshop_system(p["name"] for p in police),
        options_logic(), loading_screen()]
    if not networked:
        objects += local_bike(first["position"], first["euler"][1])
    objects += cameras(None if networked else "Moto", far_clip, background)
    return {"comment": f"Written by content/tools/make_city_scenes.py from seed {seed}; edit the tool, not this file.",
            "objects": objects}
