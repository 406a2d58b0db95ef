#pragma once
// The garage carousel of the menu: pages through the bikes on display, keeps
// each bike's unlock flag and the carousel position in the preferences,
// marks the displayed bike as the one to ride, and starts single-player play.
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

/// One bike on display, edited in the scene.
struct Bike {
  /// The model shown while this bike is on display.
  Ref<SceneObject> bikeObj;
  /// The bike starts locked.
  bool needToUnlock = false;
  /// Loaded from "bikeUnlocked" + index at start.
  bool isUnlocked = false;
  /// Index into SubscribePanels of this bike's unlock panel.
  int PanelSelected = 0;

  bool locked() const { return needToUnlock && !isUnlocked; }

  template <class F>
  void describe(F& f) {
    f("bikeObj", bikeObj);
    f("needToUnlock", needToUnlock);
    f("isUnlocked", isUnlocked);
    f("PanelSelected", PanelSelected);
  }
};

class SelectMoto : public Component {
 public:
  OPENRIDE_COMPONENT(SelectMoto)

  /// The carousel; its order is the bike index everywhere ("IdBike", the
  /// unlock keys, the riding scene's and the spawner's bike lists).
  std::vector<Bike> bikes;
  /// The bike on display.
  int SelectedIndexBike = 0;
  /// The unlock panels; the displayed bike's panel shows while it is locked.
  std::vector<Ref<SceneObject>> SubscribePanels;
  /// The object whose button makes the displayed bike the ridden one.
  Ref<SceneObject> SelectBtn;
  /// The object of the interstitial advert placement, shown when play starts.
  Ref<SceneObject> Interstial;

  static constexpr const char* kUnlockKey = "bikeUnlocked";
  static constexpr const char* kCarouselKey = "Selected";
  static constexpr const char* kRiddenBikeKey = "IdBike";
  static constexpr const char* kModeKey = "Mode";
  /// "Mode" value of a local game for this player alone.
  static constexpr int kLocalGame = 2;
  static constexpr const char* kRidingScene = "CytyPlay";
  /// Seconds after PlayGame at which the riding scene is asked for again,
  /// should this menu still exist then (the load normally destroys it first).
  static constexpr float kReloadDelay = 5.0f;
  static constexpr int kTargetFrameRate = 60;

  template <class F>
  void describe(F& f) {
    f("bikes", bikes);
    f("SelectedIndexBike", SelectedIndexBike);
    f("SubscribePanels", SubscribePanels);
    f("SelectBtn", SelectBtn);
    f("Interstial", Interstial);
  }

  void onCreate() override;
  void onStart() override;

  /// Moves the carousel by `amount` without wrapping; stores "Selected".
  void MoveIndex(int amount);
  /// Unlocks the displayed bike, then opens `link` in the browser.
  void UnlockMoto(const std::string& link);
  /// Unlocks the displayed bike without opening anything (a reward's target).
  void liberamoto();
  /// Stores the displayed bike as the ridden one ("IdBike").
  void MotoSelect();
  /// Starts a local game on the bike last confirmed with MotoSelect.
  void PlayGame();
  /// Loads the riding scene.
  void Resets();

 private:
  void setShown(const Ref<SceneObject>& object, bool shown);
  void showInterstitial();
};

}  // namespace openride::economy
