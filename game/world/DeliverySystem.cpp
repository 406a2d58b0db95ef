/*
 * Runs a two-state loop on the rider's isOnDelivery flag: false while a pick-up marker is wanted,
 * true while a delivery marker is. Each Randomize operation removes the other state's marker,
 * places its own and sets the flag; onUpdate then shows the matching button from the distance that
 * the marker's label measures. The money is loaded from the preferences in onStart and stored
 * again with each payment. Setup waits in onUpdate until a rider instance exists.
 */
#include "game/world/DeliverySystem.h"

#include <charconv>
#include <cmath>

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "core/scene/Transform.h"
#include "game/world/ControleEntregador.h"
#include "game/world/CrashLink.h"
#include "game/world/WorldRandom.h"

namespace openride::world {

void DeliverySystem::onCreate() {
  defineOperation("RandomizeDeliverPackagePoint", &DeliverySystem::RandomizeDeliverPackagePoint);
  defineOperation("RandomizeGetPackagePoint", &DeliverySystem::RandomizeGetPackagePoint);
  defineOperation("AddMoney", &DeliverySystem::AddMoney);
}

void DeliverySystem::onStart() {
  moneyAmount = prefs::Preferences::getFloat("Money", 0);
  showMoney();
}

void DeliverySystem::onUpdate() {
  ControleEntregador* rider = ControleEntregador::Instance.get();
  if (!rider) return;
  // firstTime is false until this setup has run and true from then on.
  if (!firstTime) {
    showOnly(getPackageBtn.get(), false);
    showOnly(deliverPackageBtn.get(), false);
    // The crash component is looked up before the first marker, so that the bags are set from the start.
    mt = Ref<Component>(crashComponentOf(rider->object()));
    RandomizeGetPackagePoint();
    firstTime = true;
  }
  const bool thrownOff = riderThrownOff(mt.get());
  if (rider->isOnDelivery.value()) {
    DeliveryDistance* marker = deliver.get();
    showOnly(deliverPackageBtn.get(), marker && buttonWanted(marker->distance, thrownOff));
  } else {
    DeliveryDistance* marker = getPackage.get();
    showOnly(getPackageBtn.get(), marker && buttonWanted(marker->distance, thrownOff));
  }
}

void DeliverySystem::RandomizeGetPackagePoint() {
  showOnly(deliverPackageBtn.get(), false);
  if (DeliveryDistance* old = deliver.get()) Engine::current().destroy(old->object());
  deliver = nullptr;
  SceneObject* point = drawPoint(getPoints);
  SceneObject* original = getPackageTemplate.get();
  if (point && original) {
    const Vec3 at = point->transform().position();
    Result<SceneObject*> copy = instantiate(*original, at, original->transform().rotation());
    if (!copy) {
      log::error(copy.message());
    } else {
      SceneObject& marker = *copy.value();
      marker.setActive(true);
      if (marker.transform().childCount() > 1) {
        Transform* label = marker.transform().child(1);
        // The label goes to the drawn point itself, whatever offset it had from the marker's root
        // in the template.
        label->setPosition(at);
        getPackage = Ref<DeliveryDistance>(label->object().component<DeliveryDistance>());
      }
    }
  }
  showDeliveryBox(mt.get(), false);
  if (ControleEntregador* rider = ControleEntregador::Instance.get()) rider->isOnDelivery = false;
  // A fresh label holds distance 0 until its own first update, which would pass as within reach
  // and show the button too early. 100 lies well beyond kReach.
  if (DeliveryDistance* label = getPackage.get()) label->distance = 100;
}

void DeliverySystem::RandomizeDeliverPackagePoint() {
  showOnly(getPackageBtn.get(), false);
  if (DeliveryDistance* old = getPackage.get()) {
    // The pick-up label is a child of its marker, so the parent has to go to remove the whole
    // marker. The delivery label sits on the marker's root, which is why the other operation
    // destroys the label's own object.
    Transform* carrier = old->transform().parent();
    Engine::current().destroy(carrier ? carrier->object() : old->object());
  }
  getPackage = nullptr;
  SceneObject* point = drawPoint(deliverPoints);
  SceneObject* original = deliverPackageTemplate.get();
  if (point && original) {
    Result<SceneObject*> copy = instantiate(*original, point->transform().position(), original->transform().rotation());
    if (!copy) {
      log::error(copy.message());
    } else {
      copy.value()->setActive(true);
      deliver = Ref<DeliveryDistance>(copy.value()->component<DeliveryDistance>());
    }
  }
  showDeliveryBox(mt.get(), true);
  if (ControleEntregador* rider = ControleEntregador::Instance.get()) rider->isOnDelivery = true;
  if (DeliveryDistance* label = deliver.get()) label->distance = 100;
}

void DeliverySystem::AddMoney() {
  // min and max are floats, so this picks the overload that can return both ends, 20 and 50 by
  // default.
  moneyAmount += WorldRandom::range(min, max);
  prefs::Preferences::setFloat("Money", moneyAmount);
  showMoney();
}

std::string DeliverySystem::moneyLabel(float amount) {
  // The step back to float matters: to_chars writes the shortest digits that identify the value in
  // its own type. 27.456 becomes 27.46 and then "R$ 27,46", while 35 stays "R$ 35".
  const float rounded = static_cast<float>(std::nearbyint(static_cast<double>(amount) * 100.0) / 100.0);
  char digits[64];
  const auto written = std::to_chars(digits, digits + sizeof digits, rounded, std::chars_format::fixed);
  std::string text = "R$ " + std::string(digits, written.ptr);
  // to_chars ignores the locale, so the separator to replace is a point on every system.
  for (char& c : text)
    if (c == '.') c = ',';
  return text;
}

void DeliverySystem::showMoney() {
  if (gui::Text* text = moneyText.get()) text->setText(moneyLabel(moneyAmount));
}

void DeliverySystem::showOnly(SceneObject* button, bool shown) {
  // onUpdate calls this every frame, so setActive runs only on a real change.
  if (button && button->isActiveOwn() != shown) button->setActive(shown);
}

SceneObject* DeliverySystem::drawPoint(const std::vector<Ref<SceneObject>>& points) {
  if (points.empty()) return nullptr;
  // Five points give range(0, 4), whose int overload leaves out 4, so indexes 0 to 3 come up. One
  // point gives range(0, 0), which returns 0.
  return points[static_cast<std::size_t>(WorldRandom::range(0, static_cast<int>(points.size()) - 1))].get();
}

}  // namespace openride::world
