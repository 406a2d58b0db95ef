/*
 * Ties a joint's registration in the physics world to its enabled state, and forwards settings and
 * pose queries to that world while link_.world is set.
 */
#include "core/physics/ConfigurableJoint.h"

#include "core/physics/PhysicsWorld.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"

namespace openride::physics {

ConfigurableJoint::~ConfigurableJoint() {
  if (link_.world) link_.world->removeJoint(*this);
}

void ConfigurableJoint::onEnable() {
  if (link_.world || !Engine::hasCurrent()) return;
  if (auto* world = Engine::current().service<PhysicsWorld>()) world->addJoint(*this);
}

void ConfigurableJoint::onDisable() {
  if (link_.world) link_.world->removeJoint(*this);
}

void ConfigurableJoint::setAxis(const Vec3& primary) {
  axis = primary;
  // Raises the request count even when the axis is unchanged, so each call asks for a new rest
  // pose.
  reconfigure();
}

void ConfigurableJoint::applySettings() {
  if (link_.world) link_.world->applyJointSettings(*this);
}

// Outside a world both queries return zero, which looks the same as a joint at rest.
Vec3 ConfigurableJoint::currentPosition() const { return link_.world ? link_.world->jointPosition(*this) : Vec3{}; }
Vec3 ConfigurableJoint::currentAngles() const { return link_.world ? link_.world->jointAngles(*this) : Vec3{}; }

}  // namespace openride::physics
