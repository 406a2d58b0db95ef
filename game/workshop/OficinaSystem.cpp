/*
 * Offers the enter button near the workshop spot and turns its use into changes of the local
 * bike's `isOnShop`. `onUpdate` decides each frame whether the button shows. `EnterOficina(true)`
 * sets the flag, while `EnterOficina(false)` goes back one level, so leaving from a piece list
 * takes two calls: one to the categories and one out.
 */
#include "game/workshop/OficinaSystem.h"

#include "core/math/Vec3.h"
#include "core/scene/Engine.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/OficinaDropdownController.h"
#include "game/workshop/OficinaMenu.h"

namespace openride::workshop {

PerWorld<Ref<OficinaSystem>> OficinaSystem::instance_;

Ref<OficinaSystem> OficinaSystem::Instance() { return instance_.get(); }

void OficinaSystem::onCreate() {
  if (!instance_.get()) instance_.get() = Ref<OficinaSystem>(this);
  if (SceneObject* canvas = oficinaCanvas.get()) canvas->setActive(false);
  defineOperation("EnterOficina", &OficinaSystem::EnterOficina);
}

void OficinaSystem::onUpdate() {
  ControleOficina* owner = ControleOficina::Owner().get();
  if (!owner) return;
  // A handle to a destroyed component reads as absent, so after a respawn this looks it up again
  // on the new bike.
  if (!mt) mt = owner->component<rider::CairdaBAKES>();
  SceneObject* button = enterOficinaBtn.get();
  SceneObject* place = oficinaPlace.get();
  if (!button || !place) return;
  const float d = Vec3::distance(place->transform().position(), owner->transform().position());
  // A bike without the crash component counts as not thrown off.
  const bool thrownOff = mt && mt->dislodged.value();
  button->setActive(d < kEnterDistance && !owner->isOnShop.value() && !thrownOff);
}

void OficinaSystem::EnterOficina(bool value) {
  ControleOficina* owner = ControleOficina::Owner().get();
  if (!owner) return;  // nothing to enter with before the local bike exists
  if (value) {
    owner->isOnShop = true;
    showDeactivated(false);
    return;
  }
  OficinaMenu* menu = Engine::current().findFirst<OficinaMenu>();
  if (menu && menu->onPieces) {
    // Until now the paint was only a preview on this peer; publishing it here lets the others see
    // it even if no further piece is picked.
    if (auto dropdown = OficinaDropdownController::Instance())
      if (ModPiece* piece = dropdown->piece.get()) piece->ColorsUpdate();
    // Also clears `onPieces`, which is what makes the next call leave.
    menu->GetCategorias();
    ControleOficina::ResetCamera();
    return;
  }
  owner->isOnShop = false;
  showDeactivated(true);
}

void OficinaSystem::showDeactivated(bool shown) {
  for (const Ref<SceneObject>& o : objsToDeactivate)
    if (SceneObject* obj = o.get()) obj->setActive(shown);
}

}  // namespace openride::workshop
