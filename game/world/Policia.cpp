#include "game/world/Policia.h"

#include "core/log/Log.h"
#include "core/physics/Contact.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"

namespace openride::world {

namespace {
constexpr const char* kBikeTag = "MOTOS";
constexpr float kWheelTurnPerStep = 15;  // degrees, whatever the car's speed
}  // namespace

void Policia::onUpdate() {
  Player = Ref<SceneObject>(Engine::current().findWithTag(kBikeTag));
  navMesh = Ref<nav::NavMeshAgent>(component<nav::NavMeshAgent>());
}

void Policia::onPhysicsStep() {
  for (const Ref<SceneObject>& wheel : {RodaD, RodaT})
    if (SceneObject* w = wheel.get()) w->transform().rotate(Vec3(1, 0, 0), kWheelTurnPerStep);
  // Before the first frame the agent is not known yet: only the wheels turn.
  if (navMesh.get()) NewMethod();
}

void Policia::onContactBegin(const Contact& contact) {
  if (contact.otherObject && contact.otherObject->hasTag(kBikeTag)) log::info("Perdeu");
}

void Policia::NewMethod() {
  if (nav::NavMeshAgent* agent = navMesh.get()) agent->setDestination(GetPosition());
}

Vec3 Policia::GetPosition() const {
  SceneObject* bike = Player.get();
  return bike ? bike->transform().position() : Vec3{};
}

}  // namespace openride::world
