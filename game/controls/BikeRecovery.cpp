#include "game/controls/BikeRecovery.h"

#include <cmath>
#include <limits>

#include "core/gui/GuiSystem.h"
#include "core/input/Input.h"
#include "core/math/MathUtil.h"
#include "core/math/Vec2.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

namespace openride::controls {

void BikeRecovery::onStart() {
  if (!bike) bike = componentInParents<bike::fisicaBIKES>();
  if (!requireFields({{"bike", bike}})) return;
  startPosition_ = bike->transform().position();
  startRotation_ = bike->transform().rotation();
}

void BikeRecovery::onUpdate() {
  bike::fisicaBIKES* b = bike.get();
  // Only the owner moves its bike; another rider's copy follows the owner's.
  if (!b || b != bike::fisicaBIKES::Owner.get()) return;
  lyingFor_ = lyingStill(*b) ? lyingFor_ + Time::delta() : 0;
  if (resetKeyPressed() || b->transform().position().y < fallLimit || lyingFor_ >= lyingSeconds) {
    putBack();
  }
}

bool BikeRecovery::resetKeyPressed() const {
  // With a text field taking the keys (the chat), an R is a letter typed.
  if (gui::GuiSystem* gui = gui::GuiSystem::find(); gui && gui->keyboardFocus()) return false;
  return input::Input::keyDown(resetKey.key);
}

bool BikeRecovery::lyingStill(const bike::fisicaBIKES& b) const {
  const float tilt = Vec3::angle(b.transform().up(), Vec3::up());
  const physics::RigidBody* body = b.component<physics::RigidBody>();
  const float speed = body ? body->velocity().length() : 0;
  return tilt > lyingAngle && speed < stillSpeed;
}

void BikeRecovery::putBack() {
  bike::fisicaBIKES* b = bike.get();
  if (!b) return;
  const Vec3 here = b->transform().position();
  Vec3 position = startPosition_;
  Quat rotation = startRotation_;
  // Nearest along the ground: a bike far below the world is nearest to the
  // spawn point above where it fell, not to the lowest one.
  float best = std::numeric_limits<float>::max();
  for (SceneObject* spawn : Engine::current().findAllWithTag("Spawner")) {
    const Vec3 p = spawn->transform().position();
    const float d = Vec2(p.x - here.x, p.z - here.z).length();
    if (d >= best) continue;
    best = d;
    position = p + Vec3::up() * spawnLift;
    rotation = Quat::euler(0, spawn->transform().toEuler().y, 0);
  }
  b->transform().setPosition(position);
  b->transform().setRotation(rotation);
  // The wheels and the swing arm are bodies of their own below the bike; they
  // come along with it and must stop with it.
  for (physics::RigidBody* body : b->componentsInSubtree<physics::RigidBody>(true)) {
    body->setVelocity({});
    body->setAngularVelocity({});
  }
  b->customSteerAxis = 0;
  b->customLeanAxis = 0;
  lyingFor_ = 0;
}

}  // namespace openride::controls
