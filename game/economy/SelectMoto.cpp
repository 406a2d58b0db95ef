#include "game/economy/SelectMoto.h"

#include "core/gui/Button.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"

namespace openride::economy {

using prefs::Preferences;

void SelectMoto::onCreate() {
  defineOperation("MoveIndex", &SelectMoto::MoveIndex);
  // Bound with the page as a text argument, so it takes its string by value.
  defineOperation<std::string>("UnlockMoto",
                               std::function<void(std::string)>([this](std::string link) { UnlockMoto(link); }));
  defineOperation("liberamoto", &SelectMoto::liberamoto);
  defineOperation("MotoSelect", &SelectMoto::MotoSelect);
  defineOperation("PlayGame", &SelectMoto::PlayGame);
  defineOperation("Resets", &SelectMoto::Resets);
}

void SelectMoto::onStart() {
  for (int i = 0; i < static_cast<int>(bikes.size()); ++i) {
    // Only 1 counts as unlocked; any other stored value leaves the bike locked.
    bikes[i].isUnlocked = prefs::readIntInRange(Preferences::indexedKey(kUnlockKey, i), 0, 0, 1) == 1;
  }
  // A stored position the list does not have (it shrank, or the store is damaged) starts on the first bike.
  SelectedIndexBike = prefs::readIndex(kCarouselKey, static_cast<int>(bikes.size()));
  MoveIndex(0);
  input::Application::setTargetFrameRate(kTargetFrameRate);
}

void SelectMoto::MoveIndex(int amount) {
  const int count = static_cast<int>(bikes.size());
  const int old = SelectedIndexBike;
  int next = old + amount;
  if (next < 0 || next > count - 1) next = old;  // no wrap: a move past either end stays put
  SelectedIndexBike = next;
  if (next >= 0 && next < count) {
    // Hide before show, so a move by 0 leaves the bike shown.
    if (old >= 0 && old < count) setShown(bikes[old].bikeObj, false);
    setShown(bikes[next].bikeObj, true);
    for (const Ref<SceneObject>& panel : SubscribePanels) setShown(panel, false);
    const bool locked = bikes[next].locked();
    const int panel = bikes[next].PanelSelected;
    if (panel >= 0 && panel < static_cast<int>(SubscribePanels.size())) setShown(SubscribePanels[panel], locked);
    if (SceneObject* o = SelectBtn.get()) {
      // A locked bike cannot be chosen.
      if (auto* button = o->component<gui::Button>()) button->setEnabled(!locked);
    }
  }
  Preferences::setInt(kCarouselKey, SelectedIndexBike);
}

void SelectMoto::UnlockMoto(const std::string& link) {
  liberamoto();
  // Unlocked before the page opens, whether or not it opens.
  input::Application::openInBrowser(link);
}

void SelectMoto::liberamoto() {
  log::debug("Unlocked!");
  if (SelectedIndexBike < 0 || SelectedIndexBike >= static_cast<int>(bikes.size())) return;
  bikes[SelectedIndexBike].isUnlocked = true;
  Preferences::setInt(Preferences::indexedKey(kUnlockKey, SelectedIndexBike), 1);
  MoveIndex(0);
}

void SelectMoto::MotoSelect() {
  // The select button is off for a locked bike; a call from anywhere else is refused the same way.
  if (SelectedIndexBike < 0 || SelectedIndexBike >= static_cast<int>(bikes.size())) return;
  if (bikes[SelectedIndexBike].locked()) {
    log::debug("bike ", SelectedIndexBike, " is locked; the ridden bike stays as it was");
    return;
  }
  Preferences::setInt(kRiddenBikeKey, SelectedIndexBike);
}

void SelectMoto::PlayGame() {
  Preferences::setInt(kModeKey, kLocalGame);
  invoke("Resets", kReloadDelay);
  Resets();
  showInterstitial();
}

void SelectMoto::Resets() { Engine::current().scenes().load(kRidingScene); }

void SelectMoto::setShown(const Ref<SceneObject>& object, bool shown) {
  if (SceneObject* o = object.get()) o->setActive(shown);
}

void SelectMoto::showInterstitial() {
  // The placement is reached by its operation, so the menu works the same
  // whether or not the scene carries one.
  SceneObject* placement = Interstial.get();
  if (!placement) return;
  for (auto& c : placement->components()) {
    if (c->operation("ShowInterstitialAd")) {
      c->callOperation("ShowInterstitialAd");
      return;
    }
  }
}

}  // namespace openride::economy
