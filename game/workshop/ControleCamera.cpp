/*
 * Reacts to a replicated flag on the local bike by toggling the workshop canvas, placing the bike
 * and setting the camera. The orbit values are captured at start, so that leaving the workshop can
 * restore them.
 */
#include "game/workshop/ControleCamera.h"

#include "game/workshop/CameraSwitchLink.h"
#include "game/workshop/Category.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/OficinaSystem.h"

namespace openride::workshop {

Ref<ControleOficina> ControleCamera::Owner;
PerWorld<LocalWorkshop> ControleCamera::local_;

LocalWorkshop& ControleCamera::local() { return local_.get(); }

void ControleCamera::onStart() {
  categories.clear();
  for (Category* c : componentsInSubtree<Category>()) categories.emplace_back(c);
  handler_ = isOnShop.addChangeHandler([this](const bool& l, const bool& c) { OnChanged(l, c); });
  rb = component<physics::RigidBody>();
  if (!isOwner()) {
    OnChanged(false, isOnShop.value());
    return;
  }
  local_->capture(object());
}

void ControleCamera::onDestroy() { isOnShop.removeChangeHandler(handler_); }

void ControleCamera::OnChanged(bool, bool curr) {
  if (!isOwner()) return;
  OficinaSystem* shop = OficinaSystem::Instance().get();
  if (shop) {
    if (SceneObject* canvas = shop->oficinaCanvas.get()) canvas->setActive(curr);
    // Runs on leaving as well as on entering; the bike takes the spot's x and z but keeps its own
    // height.
    if (SceneObject* place = shop->oficinaPlace.get()) moveOntoSpot(transform(), place->transform());
  }
  if (!curr) {
    ResetCamera();
    return;
  }
  useFirstCamera(object());
}

void ControleCamera::onUpdate() {
  // The local state is shared by all bikes of a world, so only the owned one may write it; another
  // rider's flag would overwrite it.
  if (isOwner()) local_->isOnOficina = isOnShop.value();
}

void ControleCamera::ResetCamera() { local_->resetCamera(); }

}  // namespace openride::workshop
