// The start scene, the menu and the showroom laid out on a desktop window and
// on a phone's wider screen: every named element a script presses is there,
// and no visible control leaves the screen or covers another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/Button.h"
#include "core/gui/ScrollList.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "game/GameComponents.h"
#include "platform/headless/HeadlessPlatform.h"

namespace openride {
namespace {

struct Screen {
  int width;
  int height;
};
constexpr Screen kScreens[] = {{1280, 720}, {2400, 1080}};

class MenuLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { registerGameComponents(); }

  /// Loads `scene` on a virtual screen and runs one frame.
  void open(const std::string& scene, Screen screen) {
    engine = std::make_unique<Engine>();
    prefs::Preferences::install(nullptr);
    Content::setRoot("content");
    platform = installHeadless(*engine, HeadlessOptions{screen.width, screen.height});
    ASSERT_TRUE(registerSceneList(*engine, "content"));
    ASSERT_TRUE(engine->scenes().loadNow(scene));
    engine->runFrame(1.0f / 60);
    platform->gui().layout();
  }

  /// The object at `path` from a root object, hidden or not.
  SceneObject* find(const std::string& path) const {
    std::string root = path.substr(0, path.find('/'));
    for (SceneObject* o : engine->activeScene().rootObjects()) {
      if (o->name() != root) continue;
      if (root == path) return o;
      if (Transform* t = o->transform().find(path.substr(root.size() + 1))) return &t->object();
    }
    return nullptr;
  }

  void platformReleased() {
    platform.reset();
    engine.reset();
  }

  std::unique_ptr<Engine> engine;
  std::unique_ptr<HeadlessPlatform> platform;
};

TEST_F(MenuLayoutTest, EveryElementTheScriptsPressIsNamedInTheMenu) {
  open("1Menu", kScreens[0]);
  const char* paths[] = {
      "Canvas/Garage/MoveIndex:-1", "Canvas/Garage/MoveIndex:1", "Canvas/Garage/SelectBtn", "Canvas/Garage/PlayGame",
      "Canvas/Garage/SubscribePanel0/UnlockMoto", "Canvas/Garage/SubscribePanel0/LoadAD",
      "Canvas/NameSelect/name", "Canvas/NameSelect/SaveName", "Canvas/NameSelect/warning",
      "Canvas/Wallet/moneyChip/money", "Canvas/Wallet/diamantesChip/diamantes", "Canvas/errorBox/errorText",
      "Canvas/MultiplayerPanel/HostColumn/Host", "Canvas/MultiplayerPanel/HostColumn/Refresh",
      "Canvas/MultiplayerPanel/HostColumn/PlayerAmount", "Canvas/MultiplayerPanel/Scroll/ContentParent",
      "Canvas/MultiplayerPanel/serverPanelTemplate/Join", "Canvas/MultiplayerPanel/DesatualizadoMessage",
      "Canvas/configuraçao/Confgfechar", "Canvas/TopRight/Configabrir", "Canvas/TopRight/versionTexts",
      "Canvas/updatePanel/updateText", "Canvas/recomendacaojogos/LoadAd:0", "Canvas/Screens/LoadLevel:city",
      "Canvas/SkinsPanel/Skin1/saveSkin:1", "Canvas/OutfitPanel/SelttMochila/buttonReward",
  };
  for (const char* path : paths) EXPECT_NE(find(path), nullptr) << path;
  platformReleased();
}

/// The elements a finger presses: buttons, fields, sliders, toggles, dropdowns
/// (not the scroll lists, whose rows lie inside them).
std::vector<gui::GuiElement*> controls(const std::vector<gui::GuiElement*>& elements) {
  std::vector<gui::GuiElement*> out;
  for (gui::GuiElement* e : elements) {
    if (e->handlesPointer() && !dynamic_cast<gui::ScrollList*>(e)) out.push_back(e);
  }
  return out;
}

/// Every control of `buttons` has a size, lies on the screen and covers none of the others.
void expectOnScreenAndApart(const std::vector<gui::GuiElement*>& buttons, Screen screen) {
  ASSERT_FALSE(buttons.empty());
  const gui::Rect whole{0, 0, float(screen.width), float(screen.height)};
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const gui::Rect& a = buttons[i]->rect();
    const std::string& name = buttons[i]->object().name();
    EXPECT_FALSE(a.empty()) << name << " has no size";
    EXPECT_TRUE(whole.contains(a.min()) && whole.contains(a.max())) << name << " leaves the screen";
    for (std::size_t j = i + 1; j < buttons.size(); ++j) {
      const gui::Rect& b = buttons[j]->rect();
      bool apart = a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
      EXPECT_TRUE(apart) << name << " covers " << buttons[j]->object().name();
    }
  }
}

TEST_F(MenuLayoutTest, VisibleControlsStayOnScreenAndApart) {
  for (const char* scene : {"Start", "1Menu", "city"}) {
    for (Screen screen : kScreens) {
      SCOPED_TRACE(std::string(scene) + " at " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
      open(scene, screen);
      // A locked bike's unlock panel shares the garage with the other buttons.
      if (SceneObject* unlock = find("Canvas/Garage/SubscribePanel0")) unlock->setActive(true);
      platform->gui().layout();
      expectOnScreenAndApart(controls(engine->findAll<gui::GuiElement>()), screen);
      platformReleased();
    }
  }
}

TEST_F(MenuLayoutTest, EachMenuPanelKeepsItsControlsOnScreenAndApart) {
  // Each panel covers the menu while it is open; its own controls must stand apart.
  const char* panels[] = {"MultiplayerPanel", "configuraçao", "SkinsPanel", "OutfitPanel", "errorBox", "updatePanel"};
  for (Screen screen : kScreens) {
    for (const char* name : panels) {
      SCOPED_TRACE(std::string(name) + " at " + std::to_string(screen.width) + "x" + std::to_string(screen.height));
      open("1Menu", screen);
      SceneObject* panel = find(std::string("Canvas/") + name);
      ASSERT_NE(panel, nullptr);
      panel->setActive(true);
      platform->gui().layout();
      // The skins' lock lies over the skin cards on purpose; the cards are checked without it.
      if (std::string(name) == "SkinsPanel") find("Canvas/SkinsPanel/btn_bloquarParaUsarSkins")->setActive(false);
      platform->gui().layout();
      expectOnScreenAndApart(controls(panel->componentsInSubtree<gui::GuiElement>()), screen);
      platformReleased();
    }
  }
}

}  // namespace
}  // namespace openride
