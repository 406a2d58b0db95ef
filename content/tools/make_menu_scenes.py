#!/usr/bin/env python3
"""Writes the start scene, the menu and the car showroom (content/scenes/Start.json,
1Menu.json, city.json).

The interfaces are laid out for 1280x720 and follow the screen's height
(heightWeight 1), so a wider phone screen (2400x1080) keeps every element at
the same height and spreads the corners and edges apart. Elements are named
after the field that holds them or the operation they are bound to, with a
bound argument after a colon ("MoveIndex:1"), so scripts and tests press them
by name. Screens whose components come later are present and unbound.

    python3 content/tools/make_menu_scenes.py [--check] [--show PANEL ...] [--out DIR]

--check compares the generated files with the committed ones and fails if they differ.
--show makes a hidden panel of the menu visible (for looking at it with --content);
use it with --out, never on the committed files.
"""
import argparse
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "..", "scenes")
sys.path.insert(0, HERE)

import garage_bikes  # noqa: E402

# Colours: a dark blue interface with one warm accent for the actions that start play.
INK = [0.96, 0.97, 1.0, 1]
DIM_INK = [0.75, 0.8, 0.9, 1]
PANEL = [0.07, 0.09, 0.15, 0.92]
CHIP = [0.1, 0.13, 0.22, 0.85]
BUTTON = [0.2, 0.36, 0.66, 1]
ACCENT = [0.95, 0.55, 0.12, 1]
WARN = [1.0, 0.4, 0.35, 1]

# Anchor points: (anchor, pivot) for the corners, edges and centre of the parent.
TOP_LEFT, TOP, TOP_RIGHT = (0, 1), (0.5, 1), (1, 1)
LEFT, CENTRE, RIGHT = (0, 0.5), (0.5, 0.5), (1, 0.5)
BOTTOM_LEFT, BOTTOM, BOTTOM_RIGHT = (0, 0), (0.5, 0), (1, 0)


# --- scene objects -----------------------------------------------------------

def obj(name, components=(), children=(), active=True, **transform):
    o = {"name": name}
    o.update(transform)
    if not active:
        o["active"] = False
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(kind, **fields):
    return {"type": kind, "fields": fields}


def rect(at, pos=(0, 0), size=(100, 100)):
    """A fixed-size rectangle placed at one of the anchor points above."""
    return comp("RectLayout", anchorMin=list(at), anchorMax=list(at), pivot=list(at),
                anchoredPosition=list(pos), extraSize=list(size))


def fill(inset=0):
    return comp("RectLayout", anchorMin=[0, 0], anchorMax=[1, 1], extraSize=[-2 * inset, -2 * inset])


def label(text, size=26, color=INK, align="center", name="Label", layout=None):
    return obj(name, [layout or fill(8), comp("Text", text=text, fontSize=size, color=color, alignment=align)])


def text(name, at, pos, size, text_, font=26, color=INK, align="center", active=True):
    return obj(name, [rect(at, pos, size), comp("Text", text=text_, fontSize=font, color=color, alignment=align)],
               active=active)


def button(name, at, pos, size, caption, color=BUTTON, font=26, bind=None, extra=(), active=True):
    """A button; `bind` is (target path, component, operation[, argument]) or None (unbound for now)."""
    clicks = []
    if bind:
        b = {"target": bind[0], "component": bind[1], "op": bind[2]}
        if len(bind) > 3:
            b["arg"] = bind[3]
        clicks.append(b)
    return obj(name, [rect(at, pos, size), comp("Image", color=color), comp("Button", onClick=clicks), *extra],
               [label(caption, font)], active=active)


def panel(name, at, pos, size, children, color=PANEL, active=True, extra=()):
    return obj(name, [rect(at, pos, size), comp("Image", color=color), *extra], children, active=active)


def canvas(children):
    return obj("Canvas", [comp("Canvas", referenceResolution=[1280, 720], scaleWithScreen=True, heightWeight=1),
                          fill()], children)


def camera(position, euler, background=(0.12, 0.15, 0.22, 1), sky=False):
    return obj("Main Camera", [comp("Camera", fieldOfView=50, nearClip=0.1, farClip=200, background=list(background),
                                    drawSky=sky), comp("AudioListener")],
               tag="MainCamera", position=list(position), euler=list(euler))


def sun(euler=(45, -35, 0), intensity=1.1):
    return obj("Sun", [comp("Light", type="directional", intensity=intensity, shadows="soft")], euler=list(euler))


def shape(name, mesh, position, scale, color, euler=(0, 0, 0)):
    return obj(name, [comp("MeshRenderer", mesh=mesh, materials=[{"name": name + "Paint", "color": list(color)}])],
               position=list(position), euler=list(euler), scale=list(scale))


# The menu's button operations and options live on one object, "MenuLogic".
LOGIC = "MenuLogic"
# The game's id in the store.
PACKAGE_NAME = "org.openride.city"
# The page the social panel opens once.
SOCIAL_PAGE = "https://example.org/openride"


def helper(op, arg=None):
    """A binding to baserecomenda's `op` on the logic object: "SetTrue:Canvas/X" and the like."""
    return (LOGIC, "baserecomenda", op) + ((arg,) if arg is not None else ())


def options(op):
    return (LOGIC, "OptionsMenu", op)


def on_value(component, op):
    return {"onValueChanged": [{"target": LOGIC, "component": component, "op": op}]}


# --- the start scene ---------------------------------------------------------

def start_scene():
    consent = panel("ConsentPanel", BOTTOM, (0, 30), (900, 200), [
        text("ConsentText", TOP, (0, -14), (860, 90),
             "Usamos anúncios para manter o jogo gratuito. Aceita anúncios personalizados?", font=24),
        button("OnUserClickAccept", BOTTOM_LEFT, (24, 20), (260, 64), "ACEITAR", color=ACCENT,
               bind=("Loading", "Loading", "OnUserClickAccept")),
        button("OnUserClickCancel", BOTTOM, (0, 20), (260, 64), "RECUSAR",
               bind=("Loading", "Loading", "OnUserClickCancel")),
        button("OnUserClickPrivacyPolicy", BOTTOM_RIGHT, (-24, 20), (260, 64), "PRIVACIDADE", font=22,
               bind=("Loading", "Loading", "OnUserClickPrivacyPolicy")),
    ])
    return {"objects": [
        obj("Loading", [comp("Loading", loadingDelay=2.0)]),
        # Boot: the local game by default, and the player signed in for the lobby browser.
        obj("Initialize", [comp("Initialize")]),
        camera((0, 1, -5), (0, 0, 0)),
        canvas([
            text("Title", CENTRE, (0, 120), (900, 120), "OPENRIDE", font=96),
            text("LoadingText", CENTRE, (0, 20), (600, 50), "Carregando...", font=30, color=DIM_INK),
            consent,
        ]),
    ]}


# --- the menu ----------------------------------------------------------------

# The pages the unlock panels open, one per panel the garage's bikes name.
UNLOCK_PAGES = ["https://openride.example/inscrever"]


def bike_name(i):
    return "Bike" + str(i) + garage_bikes.BIKES[i][0].capitalize()


def bike_model(i):
    """Bike i of the garage as its template draws it, standing on its wheels, three-quarters on."""
    template = garage_bikes.BIKES[i][0]
    model = garage_bikes.display_model(template, bike_name(i))
    model.update(position=[0, garage_bikes.wheel_radius(template), 0], euler=[0, 230, 0], active=False)
    return model


def rewarded_unlock(op_target, component, op, arg=None):
    """A reward button's link to the rewarded advert: what its reward gives."""
    give = {"target": op_target, "component": component, "op": op}
    if arg is not None:
        give["arg"] = arg
    return comp("RewardedUnlock", onReward=[give])


def offer_binding(path):
    return (path, "RewardedUnlock", "Offer")


def menu_world():
    return [
        sun(),
        # Looking down on the bike from above, so it stands above the unlock panel.
        camera((0, 1.6, -4.4), (14, 0, 0)),
        obj("Showcase", [], [
            shape("Turntable", "cylinder", (0, -0.02, 0), (3.2, 0.02, 3.2), [0.22, 0.24, 0.3, 1]),
            # All hidden: the carousel shows the one on display when it starts.
            *[bike_model(i) for i in range(len(garage_bikes.BIKES))],
        ]),
    ]


def wallet_bar():
    # The font has no gem sign: diamonds show a small cyan square.
    icon = lambda caption, color: (text("Icon", LEFT, (12, 0), (40, 40), caption, font=26, color=color) if caption
                                   else obj("Icon", [rect(LEFT, (20, 0), (22, 22)), comp("Image", color=[0.5, 0.8, 1, 1])]))
    chip = lambda name, pos, caption, color: panel(name + "Chip", TOP_LEFT, pos, (170, 56), [
        icon(caption, color),
        text(name, RIGHT, (-14, 0), (110, 48), "0", font=28, align="right"),
    ], color=CHIP)
    here = "Canvas/Wallet/"
    wallet = comp("DinheiroCarteira", errorBox="Canvas/errorBox", errorText="Canvas/errorBox/errorText",
                  btn_bloquarParaUsarSkins="Canvas/SkinsPanel/btn_bloquarParaUsarSkins")
    readout = comp("WalletReadout", moneyText=here + "moneyChip/money", diamondsText=here + "diamantesChip/diamantes")
    return obj("Wallet", [rect(TOP_LEFT, (20, -20), (600, 56)), wallet, readout], [
        chip("money", (0, 0), "$", [0.4, 0.9, 0.4, 1]),
        chip("diamantes", (180, 0), None, None),
        # Ten diamonds for a hundred money.
        button("trocadiamantes:10", TOP_LEFT, (360, 0), (150, 56), "TROCAR", font=22,
               bind=("Canvas/Wallet", "DinheiroCarteira", "trocadiamantes", 10)),
    ])


def name_field():
    here = "Canvas/NameSelect"
    select = comp("NameSelect", name=here + "/name", warning=here + "/warning")
    return obj("NameSelect", [rect(TOP_LEFT, (20, -88), (460, 110)), select], [
        obj("name", [rect(TOP_LEFT, (0, 0), (320, 54)),
                     comp("TextInput", text="SEU NICK...", fontSize=24)]),
        button("SaveName", TOP_LEFT, (330, 0), (120, 54), "SALVAR", font=22, bind=(here, "NameSelect", "SaveName")),
        text("warning", TOP_LEFT, (0, -58), (460, 40), "O nome precisa ter de 2 a 32 letras", font=20, color=WARN,
             align="left", active=False),
    ])


def garage():
    """The bike carousel: arrows beside the bike, the unlock panels and select below it, play in the corner."""
    select_moto = comp("SelectMoto", bikes=[
        {"bikeObj": "Showcase/" + bike_name(i), "needToUnlock": locked, "PanelSelected": panel_}
        for i, (_, locked, panel_) in enumerate(garage_bikes.BIKES)
    ], SubscribePanels=["Canvas/Garage/SubscribePanel" + str(i) for i in range(len(UNLOCK_PAGES))],
        SelectBtn="Canvas/Garage/SelectBtn", Interstial=ADVERTS)
    carousel = lambda *rest: ("Canvas/Garage", "SelectMoto", *rest)
    unlock_panel = lambda i: panel("SubscribePanel" + str(i), BOTTOM, (0, 144), (560, 116), [
        text("LockedText", TOP, (0, -4), (540, 40), "Moto bloqueada", font=26),
        button("UnlockMoto", BOTTOM_LEFT, (20, 10), (250, 56), "INSCREVA-SE", color=ACCENT, font=24,
               bind=("Canvas/Garage/SubscribePanel" + str(i) + "/UnlockMoto", "Link", "UnlockMoto"),
               extra=[comp("Link", LinkToOpen=UNLOCK_PAGES[i])]),
        # A rewarded advert unlocks the bike on display without the page.
        button("LoadAD", BOTTOM_RIGHT, (-20, 10), (250, 56), "VER VÍDEO", font=24,
               bind=offer_binding("Canvas/Garage/SubscribePanel" + str(i) + "/LoadAD"),
               extra=[rewarded_unlock("Canvas/Garage", "SelectMoto", "liberamoto")]),
    ], active=False)
    return obj("Garage", [fill(), select_moto], [
        button("MoveIndex:-1", CENTRE, (-290, 20), (84, 120), "<", font=56, bind=carousel("MoveIndex", -1)),
        button("MoveIndex:1", CENTRE, (290, 20), (84, 120), ">", font=56, bind=carousel("MoveIndex", 1)),
        *[unlock_panel(i) for i in range(len(UNLOCK_PAGES))],
        button("SelectBtn", BOTTOM, (0, 64), (300, 72), "SELECIONAR", bind=carousel("MotoSelect")),
        button("PlayGame", BOTTOM_RIGHT, (-24, 24), (300, 100), "JOGAR", color=ACCENT, font=40,
               bind=carousel("PlayGame")),
    ])


def screen_buttons():
    """The column of buttons that open the other screens (bottom-left)."""
    entries = [("SetTrue:MultiplayerPanel", "MULTIPLAYER"), ("LoadLevel:city", "LOJA DE CARROS"),
               ("SetTrue:SkinsPanel", "SKINS"), ("SetTrue:OutfitPanel", "ROUPAS")]
    return obj("Screens", [rect(BOTTOM_LEFT, (24, 24), (260, 4 * 72))], [
        button(name, BOTTOM_LEFT, (0, (len(entries) - 1 - i) * 72), (260, 62), caption, font=24,
               bind=screen_binding(name))
        for i, (name, caption) in enumerate(entries)
    ])


def screen_binding(name):
    """"SetTrue:MultiplayerPanel" shows Canvas/MultiplayerPanel; "LoadLevel:city" loads the scene city."""
    op, arg = name.split(":", 1)
    return helper(op, arg if op == "LoadLevel" else "Canvas/" + arg)


def top_right():
    return obj("TopRight", [rect(TOP_RIGHT, (-20, -20), (400, 120))], [
        button("Configabrir", TOP_RIGHT, (0, 0), (170, 56), "OPÇÕES", font=24, bind=options("Configabrir")),
        text("versionTexts", TOP_RIGHT, (0, -62), (400, 34), "Versão Atual: ", font=20, color=DIM_INK,
             align="right"),
    ])


def cross_promotion():
    slot = lambda i: button("LoadAd:" + str(i), TOP, (0, -50 - i * 112), (180, 100), "", color=[1, 1, 1, 1],
                            active=False, bind=("Canvas/recomendacaojogos", "recomendacaojogos", "LoadAd", i))
    here = "Canvas/recomendacaojogos/"
    # The addresses are relative to the crossPromoUrl setting.
    promotion = comp("recomendacaojogos", targetSprite=[here + "LoadAd:0", here + "LoadAd:1"],
                     ImagesURL=["0.png", "1.png"], gameLinks="links.txt", Loading=here + "Loading")
    social = comp("GerenciadorPainel", instaPaineis=[{"painel": here + "DefinirID:1", "url": SOCIAL_PAGE}])
    layout = [rect(RIGHT, (-20, 10), (210, 330)), comp("Image", color=CHIP)]
    return obj("recomendacaojogos", layout + [promotion, social], [
        text("Title", TOP, (0, -8), (200, 36), "OUTROS JOGOS", font=22),
        slot(0), slot(1),
        text("Loading", CENTRE, (0, 20), (190, 40), "Carregando...", font=20, color=DIM_INK),
        button("DefinirID:1", BOTTOM, (0, 12), (180, 50), "INSTAGRAM", font=20,
               bind=("Canvas/recomendacaojogos", "GerenciadorPainel", "DefinirID", 1)),
    ])


def close_button(panel_name):
    return button("SetFalse:" + panel_name, TOP_RIGHT, (-12, -12), (56, 56), "X", color=WARN, font=28,
                  bind=helper("SetFalse", "Canvas/" + panel_name))


def centre_panel(name, title, size, children, active=False, extra=()):
    return panel(name, CENTRE, (0, 0), size, [
        text("Title", TOP, (0, -14), (size[0] - 140, 50), title, font=34),
        close_button(name),
        *children,
    ], active=active, extra=extra)


MP = "Canvas/MultiplayerPanel/"


def multiplayer_panel(show):
    """The lobby browser: MultiplayerManager lists the rooms into ContentParent
    from the row template, pages on scrolling, hosts and joins."""
    row = MP + "serverPanelTemplate/"
    row_template = obj("serverPanelTemplate", [comp("RectLayout", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                                                    extraSize=[0, 64]), comp("Image", color=CHIP),
                                               comp("ServerPanelManager", ServerName=row + "ServerName",
                                                    PlayerCount=row + "PlayerCount", Version=row + "Version",
                                                    Indicator=row + "Indicator")], [
        text("ServerName", LEFT, (16, 0), (240, 50), "", font=24, align="left"),
        text("PlayerCount", CENTRE, (20, 0), (90, 50), "", font=24),
        obj("Indicator", [rect(CENTRE, (100, 0), (36, 36)), comp("Image", color=[0.4, 0.9, 0.4, 1])]),
        text("Version", RIGHT, (-140, 0), (90, 50), "", font=20, color=DIM_INK),
        button("Join", RIGHT, (-10, 0), (120, 50), "ENTRAR", font=22,
               bind=(MP + "serverPanelTemplate", "ServerPanelManager", "Join")),
    ], active=False)
    room_list = obj("Scroll", [rect(TOP_LEFT, (24, -80), (560, 440)),
                               comp("ScrollList", content="Canvas/MultiplayerPanel/Scroll/ContentParent",
                                    backgroundColor=[0, 0, 0, 0.35],
                                    onValueChanged=[{"target": MP + "Browser", "component": "MultiplayerManager",
                                                     "op": "Continue"}])], [
        obj("ContentParent", [comp("RectLayout", anchorMin=[0, 1], anchorMax=[1, 1], pivot=[0.5, 1],
                                   extraSize=[0, 440])]),
    ])
    host = obj("HostColumn", [rect(TOP_RIGHT, (-24, -80), (260, 440))], [
        text("NameLabel", TOP_LEFT, (0, 0), (260, 30), "Nome da sala", font=20, color=DIM_INK, align="left"),
        obj("ServerNameInput", [rect(TOP_LEFT, (0, -32), (260, 54)),
                                comp("TextInput", label="Canvas/MultiplayerPanel/HostColumn/ServerNameInput/ServerName",
                                     placeholder="Minha sala", fontSize=24)],
            [label("", 24, color=[0, 0, 0, 1], align="left", name="ServerName")]),
        text("PlayersLabel", TOP_LEFT, (0, -96), (260, 30), "Jogadores", font=20, color=DIM_INK, align="left"),
        obj("PlayerAmount", [rect(TOP_LEFT, (0, -128), (260, 54)),
                             comp("Dropdown", options=["2", "3", "4", "5", "6", "8", "10"], value=3, fontSize=24)]),
        button("Host", TOP_LEFT, (0, -200), (260, 64), "CRIAR SALA", color=ACCENT, font=26,
               bind=(MP + "Browser", "MultiplayerManager", "Host")),
        text("warning", TOP_LEFT, (0, -270), (260, 60), "Nome inválido: de 1 a 11 letras, sem espaços", font=18,
             color=WARN, align="left", active=False),
        button("Refresh", BOTTOM_LEFT, (0, 0), (260, 60), "ATUALIZAR", font=24,
               bind=(MP + "Browser", "MultiplayerManager", "Refresh")),
    ])
    browser = obj("Browser", [comp("MultiplayerManager", ContentParent=MP + "Scroll/ContentParent",
                                   serverPanelTemplate=MP + "serverPanelTemplate",
                                   ServerName=MP + "HostColumn/ServerNameInput/ServerName",
                                   PlayerAmount=MP + "HostColumn/PlayerAmount", warning=MP + "HostColumn/warning",
                                   DesatualizadoMessage=MP + "DesatualizadoMessage")])
    notice = panel("DesatualizadoMessage", BOTTOM, (0, 16), (560, 44), [
        label("Há salas de uma versão mais nova: atualize o jogo", 20, color=WARN),
    ], color=[0, 0, 0, 0.6], active=False)
    return centre_panel("MultiplayerPanel", "SALAS", (900, 600), [room_list, host, notice, row_template, browser],
                        active=show)


def options_panel(show):
    row = lambda i, caption, widget: obj("Row" + str(i), [rect(TOP_LEFT, (30, -76 - i * 60), (640, 54))], [
        text("Caption", LEFT, (0, 0), (220, 50), caption, font=22, color=DIM_INK, align="left"),
        widget,
    ])
    slider = lambda name, low, high, **bound: obj(name, [rect(RIGHT, (-10, 0), (380, 30)),
                                                         comp("Slider", minValue=low, maxValue=high, value=high,
                                                              **bound)])
    toggle = lambda name: obj(name, [rect(RIGHT, (-360, 0), (40, 40)),
                                     comp("Toggle", checked=True, **on_value("OptionsMenu", name))])
    quality = obj("Quality", [rect(RIGHT, (0, 0), (400, 50))], [
        button("high", LEFT, (0, 0), (124, 50), "ALTA", font=20, bind=options("high")),
        button("Med", CENTRE, (0, 0), (124, 50), "MÉDIA", font=20, bind=options("Med")),
        button("low", RIGHT, (0, 0), (124, 50), "BAIXA", font=20, bind=options("low")),
    ])
    return centre_panel("configuraçao", "OPÇÕES", (700, 560), [
        row(0, "Qualidade", quality),
        row(1, "Sombras", toggle("SetShadows")),
        # The mixer's volume is in decibels; the render distance in metres.
        row(2, "Volume", slider("SetVolume", -80, 0, **on_value("OptionsMenu", "SetVolume"))),
        row(3, "Som", slider("volumeSom", 0, 1)),
        row(4, "Distância", slider("renderDistanceSlider", 100, 1000,
                                   **on_value("PlayerSettings", "OnRenderDistanceChanged"))),
        row(5, "Joystick", toggle("SetMode")),
        # A rewarded advert pays the wallet's fixed reward.
        button("Rewardeds", BOTTOM_LEFT, (30, 20), (300, 56), "VER VÍDEO: $200", font=22,
               bind=offer_binding("Canvas/configuraçao/Rewardeds"),
               extra=[rewarded_unlock("Canvas/Wallet", "DinheiroCarteira", "mony200")]),
        button("Confgfechar", BOTTOM_RIGHT, (-30, 20), (200, 56), "FECHAR", font=22, bind=options("Confgfechar")),
    ], active=show)


SKIN_PRICES = [300, 600, 1200]


def skins_panel(show):
    here = "Canvas/SkinsPanel"
    skin = lambda i, price: obj("Skin" + str(i), [rect(TOP_LEFT, (30 + i * 215, -80), (200, 300)),
                                                  comp("Image", color=CHIP)], [
        obj("Picture", [rect(TOP, (0, -10), (180, 170)), comp("Image", color=[0.3 + 0.2 * i, 0.4, 0.7 - 0.2 * i, 1])]),
        panel("skins" + str(i), TOP, (0, -10), (180, 170), [label("BLOQUEADA", 22)], color=[0, 0, 0, 0.6]),
        button("saveSkin:" + str(i), BOTTOM, (0, 12), (180, 60), "$ " + str(price), color=ACCENT, font=24,
               bind=(here, "lojaskins", "saveSkin", i)),
    ])
    shop = comp("lojaskins", skins=[here + "/Skin" + str(i) + "/skins" + str(i) for i in range(len(SKIN_PRICES))],
                custodointem=SKIN_PRICES)
    return centre_panel("SkinsPanel", "SKINS", (700, 520), [
        *[skin(i, price) for i, price in enumerate(SKIN_PRICES)],
        # The wallet's lock over every skin, lifted with diamonds until the menu is next loaded.
        panel("btn_bloquarParaUsarSkins", TOP_LEFT, (20, -72), (660, 316), [
            text("LockText", CENTRE, (0, 50), (600, 50), "Libere as skins com diamantes", font=26),
            button("LiberarSkin:50", CENTRE, (0, -30), (340, 60), "LIBERAR: 50 DIAMANTES", color=ACCENT, font=22,
                   bind=("Canvas/Wallet", "DinheiroCarteira", "LiberarSkin", 50)),
        ], color=[0, 0, 0, 0.7]),
        button("DeletarSaveSkin", BOTTOM_RIGHT, (-30, 24), (240, 56), "REDEFINIR", font=22,
               bind=(here, "lojaskins", "DeletarSaveSkin")),
    ], extra=[shop], active=show)


# The outfit screens: selector, caption, arrow and confirm operations, the
# items' captions (the rider's variants, in index order), and whether items 1
# and 2 come through a rewarded advert.
OUTFITS = [
    ("SelecMeusCapacetes", "Capacete", "LeftArrowVoltar", "RightArrowProximo", "SelectIdCapacetes",
     ["VERMELHO", "BRANCO", "ABERTO"], False, "Capacetes"),
    ("SelttMochila", "Mochila", "LeftArrowButton", "RightArrowButton", "SelectIdMochilas",
     ["PRETA", "LARANJA", "VERDE"], True, "Mochilas"),
    ("Seltcalsa", "Calça", "LeftArrowButton", "RightArrowButton", "SelectIdcalsa",
     ["MOTO", "JEANS", "CURTA"], True, "cacas"),
    ("BermudasCalças", "Bermuda", "voltar", "próximo", "SelectIdBermudasCalças",
     ["BEGE", "AZUL", "PRETA"], False, "BermudaCalças"),
]


def outfit_panel(show):
    def row(i, kind, caption, left, right, confirm, items, reward, list_field):
        here = "Canvas/OutfitPanel/" + kind
        # The gated rows' confirm button is the one the reward gate swaps out.
        confirm_name = "buttonSelect" if reward else confirm
        children = [
            text("Caption", LEFT, (0, 0), (180, 50), caption, font=24, align="left"),
            button(left, LEFT, (190, 0), (64, 56), "<", font=34, bind=(here, kind, left)),
            *[text("Item" + str(k), LEFT, (262, 0), (150, 50), name, font=22, active=k == 0)
              for k, name in enumerate(items)],
            button(right, LEFT, (420, 0), (64, 56), ">", font=34, bind=(here, kind, right)),
            button(confirm_name, RIGHT, (0, 0), (120, 56), "USAR", font=22, bind=(here, kind, confirm)),
        ]
        fields = {list_field: [here + "/Item" + str(k) for k in range(len(items))],
                  "buttonSelect": here + "/" + confirm_name}
        if reward:
            # The reward confirms the item on show.
            children.append(button("buttonReward", RIGHT, (0, 0), (120, 56), "VÍDEO", color=ACCENT, font=22,
                                   active=False, bind=offer_binding(here + "/buttonReward"),
                                   extra=[rewarded_unlock(here, kind, confirm)]))
            fields["buttonReward"] = here + "/buttonReward"
        return obj(kind, [rect(TOP_LEFT, (40, -90 - i * 80), (620, 60)), comp(kind, **fields)], children)
    return centre_panel("OutfitPanel", "ROUPAS", (700, 520), [
        *[row(i, *o) for i, o in enumerate(OUTFITS)],
        button("PlayGame", BOTTOM_RIGHT, (-30, 24), (200, 56), "VOLTAR", font=22,
               bind=("Canvas/OutfitPanel/SelttMochila", "SelttMochila", "PlayGame")),
    ], active=show)


def error_box(show):
    return panel("errorBox", CENTRE, (0, 0), (640, 240), [
        text("errorText", TOP, (0, -20), (600, 130), "", font=24),
        button("SetFalse:errorBox", BOTTOM, (0, 20), (200, 56), "OK", font=24,
               bind=helper("SetFalse", "Canvas/errorBox")),
    ], active=show)


def update_panel(show):
    return panel("updatePanel", CENTRE, (0, 0), (640, 240), [
        text("updateText", TOP, (0, -20), (600, 130), "", font=24),
        button("atualizaçao", BOTTOM, (0, 20), (240, 56), "ATUALIZAR", color=ACCENT, font=24,
               bind=(LOGIC, "UpdateChecker", "atualizaçao")),
    ], active=show)


MENU_PANELS = ["MultiplayerPanel", "configuraçao", "SkinsPanel", "OutfitPanel", "errorBox", "updatePanel"]


def menu_logic():
    """The button operations and the options: quality, the sun's shadows, the
    mixer's volume, the render distance and the menu music's own slider."""
    row = "Canvas/configuraçao/Row"
    return obj(LOGIC, [
        comp("baserecomenda"),
        comp("AudioMixer"),
        comp("OptionsMenu", mixer=LOGIC, light="Sun", **{"configuraçao": "Canvas/configuraçao"}),
        comp("PlayerSettings", renderDistanceSlider=row + "4/renderDistanceSlider"),
        comp("AudioSource", playOnStart=False),
        comp("ControleSom", volumeSom=row + "3/volumeSom", soundMaster=LOGIC),
        comp("VersionDisplay", versionTexts=["Canvas/TopRight/versionTexts"]),
        # Versions before the lowest one still accepted are asked to update.
        comp("UpdateChecker", updateText="Canvas/updatePanel/updateText", updatePanel=["Canvas/updatePanel"],
             packageName=PACKAGE_NAME, minimumVersion="0.1.0"),
    ])


# The advert placements of the menu, on one object: the banner at the bottom,
# the interstitial the garage's play shows, and the rewarded advert whose
# reward the offering button's unlock gives (the bike on display, money, an outfit).
ADVERTS = "Adverts"


def adverts():
    # The reward goes to whichever reward button offered the advert.
    return obj(ADVERTS, [comp("Banner", bannerPosition="bottom"), comp("Interstial"),
                         comp("Rewarded", select=[{"target": ADVERTS, "component": "RewardedUnlock",
                                                   "op": "GrantWaiting"}]),
                         comp("RewardedUnlock")])


def menu_scene(shown=()):
    s = lambda name: name in shown
    return {"objects": [
        *menu_world(),
        menu_logic(),
        adverts(),
        canvas([
            garage(),
            wallet_bar(),
            name_field(),
            top_right(),
            screen_buttons(),
            cross_promotion(),
            multiplayer_panel(s("MultiplayerPanel")),
            options_panel(s("configuraçao")),
            skins_panel(s("SkinsPanel")),
            outfit_panel(s("OutfitPanel")),
            error_box(s("errorBox")),
            update_panel(s("updatePanel")),
        ]),
    ]}


# --- the car showroom --------------------------------------------------------

# The showroom's cars, in car-id order, and their prices in wallet money.
SHOWROOM_CARS = [("car_hatch", 800), ("car_sedan", 1500), ("car_pickup", 2500)]


def city_scene():
    shop = "Showroom"
    showroom = obj(shop, [
        comp("DinheiroCarteira"),
        comp("LOJA", carros=[t for t, _ in SHOWROOM_CARS], valores=[p for _, p in SHOWROOM_CARS],
             PivoSpawn="PivoSpawn"),
        comp("Loja_Botao", btn_usar="Canvas/btn_usar", _BTN_COMPRAR="Canvas/_BTN_COMPRAR", loja=shop),
        # The lid of whichever car is on show, swung up about its hinge.
        comp("abrirPortaMala", RotacAberto=[75, 0, 0], RotacFechada=[0, 0, 0], Botao="Canvas/Botao"),
        comp("WalletReadout", moneyText="Canvas/Wallet/moneyChip/money"),
    ])
    return {"objects": [
        sun((50, -40, 0)),
        obj(LOGIC, [comp("baserecomenda")]),
        camera((0, 2.1, -7.5), (10, 0, 0), background=(0.16, 0.17, 0.2, 1)),
        shape("Floor", "box", (0, -0.05, 0), (60, 0.1, 30), [0.55, 0.56, 0.6, 1]),
        shape("BackWall", "box", (0, 6, 8), (60, 12, 0.2), [0.85, 0.86, 0.9, 1]),
        # The car on show stands here, facing the camera three-quarters on.
        obj("PivoSpawn", [], [
            shape("Turntable", "cylinder", (0, 0.02, 0), (6, 0.02, 6), [0.25, 0.26, 0.3, 1]),
        ], euler=[0, 145, 0]),
        showroom,
        # The rewarded advert the buy button offers when money is short; it grants nothing here.
        obj(ADVERTS, [comp("Rewarded")]),
        canvas([
            obj("Wallet", [rect(TOP_LEFT, (20, -20), (170, 56))], [
                panel("moneyChip", TOP_LEFT, (0, 0), (170, 56), [
                    text("Icon", LEFT, (12, 0), (40, 40), "$", font=26, color=[0.4, 0.9, 0.4, 1]),
                    text("money", RIGHT, (-14, 0), (110, 48), "0", font=28, align="right"),
                ], color=CHIP),
            ]),
            button("LoadLevel:1Menu", TOP_RIGHT, (-20, -20), (170, 56), "VOLTAR", font=24,
                   bind=helper("LoadLevel", "1Menu")),
            button("Voltar", LEFT, (30, 0), (84, 120), "<", font=56, bind=(shop, "LOJA", "Voltar")),
            button("Proximo", RIGHT, (-30, 0), (84, 120), ">", font=56, bind=(shop, "LOJA", "Proximo")),
            # abrirPortaMala listens to this button's clicks itself.
            obj("Botao", [rect(BOTTOM_LEFT, (24, 24), (240, 64)), comp("Image", color=BUTTON), comp("Button")],
                [label("PORTA-MALAS", 22)]),
            obj("_BTN_COMPRAR", [rect(BOTTOM, (0, 24), (300, 80))], [
                button("comprar", BOTTOM, (0, 0), (300, 80), "COMPRAR", color=ACCENT, font=32,
                       bind=(shop, "Loja_Botao", "comprar")),
            ]),
            obj("btn_usar", [rect(BOTTOM_RIGHT, (-24, 24), (240, 80))], [
                button("Usar", BOTTOM, (0, 0), (240, 80), "USAR", font=32, bind=(shop, "Loja_Botao", "Usar")),
            ], active=False),
        ]),
    ]}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--check", action="store_true", help="fail if the committed files are out of date")
    ap.add_argument("--show", action="append", default=[], choices=MENU_PANELS, help="show a hidden menu panel")
    ap.add_argument("--out", default=SCENES, help="folder to write the scenes to")
    args = ap.parse_args()
    if args.show and os.path.abspath(args.out) == os.path.abspath(SCENES):
        sys.exit("--show is for looking at a panel: write to another folder with --out")
    docs = {"Start": start_scene(), "1Menu": menu_scene(args.show), "city": city_scene()}
    stale = []
    for name, doc in docs.items():
        path = os.path.join(args.out, name + ".json")
        text_ = json.dumps(doc, indent=1, ensure_ascii=False) + "\n"
        if args.check:
            current = open(path, encoding="utf-8").read() if os.path.exists(path) else ""
            if current != text_:
                stale.append(os.path.relpath(path))
        else:
            os.makedirs(args.out, exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text_)
            print("wrote", os.path.relpath(path))
    if stale:
        sys.exit("out of date (run content/tools/make_menu_scenes.py): " + ", ".join(stale))


if __name__ == "__main__":
    main()
