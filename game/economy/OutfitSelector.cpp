/*
 * Drives a paged list of item models from arrow buttons and arrow keys. onUpdate shows the current
 * item again on each run, so a changed index reaches the screen without a separate call. Only
 * confirm writes the preferences; paging or leaving through PlayGame keeps the earlier stored
 * choice.
 */
#include "game/economy/OutfitSelector.h"

#include "core/input/Input.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/economy/ShowOneItem.h"

namespace openride::economy {

void OutfitSelector::defineSteps(const char* right, const char* left, const char* confirmName, bool hasLeave) {
  defineOperation("SelectCharacter", &OutfitSelector::SelectCharacter);
  defineOperation(right, &OutfitSelector::stepRight);
  defineOperation(left, &OutfitSelector::stepLeft);
  defineOperation(confirmName, &OutfitSelector::confirm);
  if (hasLeave) defineOperation("PlayGame", &OutfitSelector::PlayGame);
}

void OutfitSelector::onStart() {
  SelectCharacter(index);
  // A stored item the list does not have (a damaged or older store) shows the first.
  index = prefs::readIndex(key_, itemCount());
}

void OutfitSelector::onUpdate() {
  SelectCharacter(index);
  if (input::Input::keyDown(input::Key::Right)) stepRight();
  else if (input::Input::keyDown(input::Key::Left)) stepLeft();
  // Runs after the key steps, so the buttons match the item just reached.
  if (rewardGate_) applyRewardGate();
}

void OutfitSelector::applyRewardGate() {
  auto show = [](const Ref<SceneObject>& o, bool shown) {
    if (SceneObject* object = o.get()) object->setActive(shown);
  };
  if (index == 0) {
    show(buttonReward, false);
    show(buttonSelect, true);
  } else if (index == 1 || index == 2) {
    show(buttonReward, true);
    show(buttonSelect, false);
  }
  // Any other item leaves both buttons as they were.
}

void OutfitSelector::SelectCharacter(int item) { showOnlyItem(models, item); }

void OutfitSelector::stepRight() {
  // With 3 items the last step goes from 1 to 2; with an empty list 0 < -1 fails and nothing
  // moves.
  if (index < itemCount() - 1) SelectCharacter(++index);
}

void OutfitSelector::stepLeft() {
  if (index > 0) SelectCharacter(--index);
}

void OutfitSelector::confirm() { prefs::Preferences::setInt(key_, index); }

void OutfitSelector::PlayGame() { Engine::current().scenes().load(kMenuSceneIndex); }

}  // namespace openride::economy
