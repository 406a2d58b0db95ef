/*
 * Turns the lid part of the way towards its open or closed rotation each frame. A button click or
 * the named operation only flips NDS; onUpdate asks lid() which object to turn and takes the
 * target from NDS. lid() remembers the car it last searched, so the deep search runs once per car.
 */
#include "game/economy/abrirPortaMala.h"

#include "core/gui/Button.h"
#include "core/math/Quat.h"
#include "core/scene/Transform.h"
#include "core/time/Time.h"
#include "game/economy/LOJA.h"

namespace openride::economy {

void abrirPortaMala::onStart() {
  if (SceneObject* b = Botao.get()) {
    if (auto* button = b->component<gui::Button>())
      clickListener_ = button->onClick.addListener([this] { AbrirFecharPortaMalas(); });
  }
}

void abrirPortaMala::onDestroy() {
  if (SceneObject* b = Botao.get()) {
    if (auto* button = b->component<gui::Button>(); button && clickListener_) button->onClick.removeListener(clickListener_);
  }
}

SceneObject* abrirPortaMala::lid() {
  // A lid set beforehand counts only while no car is followed; after a search PortaMalas holds
  // that car's pivot and must be checked against the car on show.
  if (SceneObject* set = PortaMalas.get(); set && !followedCar_) return set;
  LOJA* showroom = LOJA::save.get();
  SceneObject* car = showroom ? showroom->carroatualobj.get() : nullptr;
  if (!car) return nullptr;
  if (car != followedCar_.get()) {
    // A new model on show: its lid, shut, as the model was made.
    followedCar_ = Ref<SceneObject>(car);
    Transform* pivot = car->transform().findDeep(kLidPivotName);
    PortaMalas = pivot ? Ref<SceneObject>(&pivot->object()) : Ref<SceneObject>();
    NDS = false;
  }
  return PortaMalas.get();
}

void abrirPortaMala::onUpdate() {
  SceneObject* boot = lid();
  if (!boot) return;
  const Quat target = Quat::euler(NDS ? RotacAberto : RotacFechada);
  Transform& t = boot->transform();
  // Each step covers a fraction of what is left: a frame of 0.02 s closes 2% of the gap, so the
  // lid slows as it nears the target.
  t.setLocalRotation(Quat::lerp(t.localRotation(), target, Time::delta()));
}

}  // namespace openride::economy
