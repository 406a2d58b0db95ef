#pragma once
// The menu's outfit screens: each pages through a list of item models (no
// wrap at either end, by its arrow buttons or the arrow keys), shows the item
// on show, and stores it under its key when confirmed. Items 1 and 2 of the
// backpacks and the trousers come through a rewarded advert: while one of
// them is on show the reward button replaces the select button.
//
// The four selectors differ only in their field and operation names and in
// whether they gate items behind a reward; this base holds the behaviour.
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class OutfitSelector : public Component {
 public:
  /// One model per item, in index order.
  std::vector<Ref<SceneObject>> models;
  /// The item on show.
  int index = 0;
  /// Shown for the items a rewarded advert gives.
  Ref<SceneObject> buttonReward;
  /// Confirms the choice.
  Ref<SceneObject> buttonSelect;

  /// Build index of the menu, which the leave button reloads.
  static constexpr int kMenuSceneIndex = 1;

  void onStart() override;
  void onUpdate() override;

  /// Hides every model, then shows model `item` (none when it is not in the list).
  void SelectCharacter(int item);
  void stepRight();
  void stepLeft();
  /// Stores the item on show under the selector's key.
  void confirm();
  /// Back to the menu (build index 1).
  void PlayGame();

  int itemCount() const { return static_cast<int>(models.size()); }

 protected:
  OutfitSelector(const char* key, bool rewardGate) : key_(key), rewardGate_(rewardGate) {}
  /// Scene-file names of the common fields, as each selector writes them.
  template <class F>
  void describeAs(F& f, const char* listName, const char* indexName) {
    f(listName, models);
    f(indexName, index);
    f("buttonReward", buttonReward);
    f("buttonSelect", buttonSelect);
  }
  void defineSteps(const char* right, const char* left, const char* confirmName, bool hasLeave = true);

 private:
  void applyRewardGate();

  const char* key_;
  bool rewardGate_;
};

/// Backpacks; items 1 and 2 come through a reward.
class SelttMochila : public OutfitSelector {
 public:
  OPENRIDE_COMPONENT(SelttMochila)
  static constexpr const char* kKey = "IdMochilas";
  SelttMochila() : OutfitSelector(kKey, true) {}
  template <class F> void describe(F& f) { describeAs(f, "Mochilas", "selectedMochilasIndex"); }
  void onCreate() override { defineSteps("RightArrowButton", "LeftArrowButton", "SelectIdMochilas"); }
};

/// Trousers; items 1 and 2 come through a reward.
class Seltcalsa : public OutfitSelector {
 public:
  OPENRIDE_COMPONENT(Seltcalsa)
  static constexpr const char* kKey = "Idcalsa";
  Seltcalsa() : OutfitSelector(kKey, true) {}
  template <class F> void describe(F& f) { describeAs(f, "cacas", "SeltcalsaIndex"); }
  void onCreate() override { defineSteps("RightArrowButton", "LeftArrowButton", "SelectIdcalsa"); }
};

/// Helmets.
class SelecMeusCapacetes : public OutfitSelector {
 public:
  OPENRIDE_COMPONENT(SelecMeusCapacetes)
  static constexpr const char* kKey = "IdCapacetes";
  SelecMeusCapacetes() : OutfitSelector(kKey, false) {}
  template <class F> void describe(F& f) { describeAs(f, "Capacetes", "selectedCapacetesIndex"); }
  void onCreate() override { defineSteps("RightArrowProximo", "LeftArrowVoltar", "SelectIdCapacetes"); }
};

/// Shorts; it has no leave operation.
class BermudasCalças : public OutfitSelector {
 public:
  OPENRIDE_COMPONENT(BermudasCalças)
  static constexpr const char* kKey = "BermudasCalças";
  BermudasCalças() : OutfitSelector(kKey, false) {}
  template <class F> void describe(F& f) { describeAs(f, "BermudaCalças", "selectedBermudaCalçasIndex"); }
  void onCreate() override { defineSteps("próximo", "voltar", "SelectIdBermudasCalças", false); }
};

}  // namespace openride::economy
