#include "game/workshop/ControleOficina.h"

#include "core/math/Quat.h"
#include "core/render/Camera.h"
#include "game/rider/CairdaBAKES.h"
#include "game/workshop/CameraSwitchLink.h"
#include "game/workshop/Category.h"
#include "game/workshop/OficinaSystem.h"

namespace openride::workshop {

PerWorld<Ref<ControleOficina>> ControleOficina::owner_;
PerWorld<LocalWorkshop> ControleOficina::local_;

Ref<ControleOficina> ControleOficina::Owner() { return owner_.get(); }
LocalWorkshop& ControleOficina::local() { return local_.get(); }

void ControleOficina::onStart() {
  categories.clear();
  for (Category* c : componentsInSubtree<Category>()) categories.emplace_back(c);
  if (isOwner()) owner_.get() = Ref<ControleOficina>(this);
  childs.clear();
  for (Transform* t : transform().children()) childs.emplace_back(&t->object());
  handler_ = isOnShop.addChangeHandler([this](const bool& l, const bool& c) { OnChanged(l, c); });
  rb = component<physics::RigidBody>();
  if (!isOwner()) {
    // A rider already in the workshop when this peer joined is hidden at once.
    OnChanged(false, isOnShop.value());
    return;
  }
  local_->isOnOficina = isOnShop.value();
  local_->capture(object());
}

void ControleOficina::onDestroy() { isOnShop.removeChangeHandler(handler_); }

void ControleOficina::OnChanged(bool, bool curr) {
  if (isOwner()) {
    ownerChanged(curr);
    return;
  }
  if (Owner() && local_->isOnOficina) return;  // the local player is inside: this bike is hidden already
  showChildren(!curr);
}

void ControleOficina::ownerChanged(bool curr) {
  OficinaSystem* shop = OficinaSystem::Instance().get();
  if (shop) {
    if (SceneObject* canvas = shop->oficinaCanvas.get()) canvas->setActive(curr);
    if (SceneObject* controls = shop->ControllerCanvas.get()) controls->setActive(!curr);
  }
  for (const Ref<SceneObject>& overlay : ControllersCanvas)
    if (SceneObject* o = overlay.get()) o->setActive(!curr);
  if (auto* crash = component<rider::CairdaBAKES>()) {
    crash->safeTime = 5.0f;
    crash->setEnabled(!curr);  // no crash detection in the workshop
  }
  if (shop)
    if (SceneObject* place = shop->oficinaPlace.get()) moveOntoSpot(transform(), place->transform());
  // The orbit rig is the workshop's view: while the rider is inside it flies
  // the scene's main camera, after the chase camera has had its turn.
  if (render::FreeLookRig* rig = local_->CMFreelook.get()) {
    if (render::Camera* main = render::Camera::main(); curr && main) rig->moved = Ref<Transform>(&main->transform());
    rig->setEnabled(curr);
  }
  if (!curr) {
    ResetCamera();
    return;
  }
  useFirstCamera(object());
}

void moveOntoSpot(Transform& bike, const Transform& spot) {
  // The spot marks the ground, the bike's origin is at its axles: put at the
  // spot's own height the wheels would start inside the ground and the body
  // would be thrown out of it. The button shows only within 3 m of the spot,
  // on its forecourt, so the bike's own height is the spot's plus its axles'.
  const Vec3 p = spot.position();
  bike.setPosition({p.x, bike.position().y, p.z});
}

void ControleOficina::onUpdate() {
  const bool owned = isOwner();
  if (isOnShop.value() && owned) holdOnSpot();
  bool& inside = local_->isOnOficina;
  if (owned) inside = isOnShop.value();
  // Without a local bike nobody local is in the workshop, whatever a former one left here.
  const bool localInside = Owner() ? inside : false;
  if (!owned && localInside != last) {
    if (localInside) showChildren(false);
    else if (!isOnShop.value()) showChildren(true);  // a rider still in their own workshop stays hidden
  }
  last = localInside;
}

void ControleOficina::holdOnSpot() {
  OficinaSystem* shop = OficinaSystem::Instance().get();
  SceneObject* place = shop ? shop->oficinaPlace.get() : nullptr;
  if (!place) return;
  // The bike may settle vertically on its wheels, but it neither slides nor turns.
  if (physics::RigidBody* body = rb.get()) {
    const Vec3 v = body->velocity();
    body->setVelocity({0, v.y, 0});
    const Vec3 w = body->angularVelocity();
    body->setAngularVelocity({w.x, 0, w.z});
  }
  const Vec3 spot = place->transform().position();
  const Vec3 own = transform().position();
  const Vec3 ownEuler = transform().rotation().toEuler();
  const float spotYaw = place->transform().rotation().toEuler().y;
  transform().setPositionAndRotation({spot.x, own.y, spot.z}, Quat::euler(ownEuler.x, spotYaw, ownEuler.z));
}

void ControleOficina::showChildren(bool shown) {
  childrenHidden_ = !shown;
  for (const Ref<SceneObject>& child : childs)
    if (SceneObject* c = child.get()) c->setActive(shown);
  // Showing every child would show every alternative piece too: each category
  // puts back the one it shows.
  if (shown)
    for (const Ref<Category>& c : categories)
      if (Category* category = c.get()) category->OnChange(category->active.value(), category->active.value());
}

void ControleOficina::ResetCamera() { local_->resetCamera(); }

void ControleOficina::frameCamera(SceneObject* pivot, float height, float radius) {
  LocalWorkshop& l = local_.get();
  if (SceneObject* p = l.pivoCamera.get(); p && pivot) p->transform().setPosition(pivot->transform().position());
  if (render::FreeLookRig* rig = l.CMFreelook.get()) {
    rig->middleOrbit().height = height;
    rig->middleOrbit().radius = radius;
  }
}

}  // namespace openride::workshop
