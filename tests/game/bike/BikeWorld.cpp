/*
 * Builds a small physics world for riding tests and drives bikes in it. The constructor registers
 * the component types and content root that spawn() relies on, then installs Bullet on the engine;
 * box() and ground() add colliders for a bike to stand on. Throttle and steering are written
 * straight into the controller's axis fields and take effect in the frames run afterwards. spawn()
 * removes the template's touch controls so that nothing overwrites those axes.
 */
#include "tests/game/bike/BikeWorld.h"

#include <stdexcept>

#include "core/physics/BoxCollider.h"
#include "core/physics/MeshCollider.h"
#include "core/physics/SphereCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Template.h"
#include "game/bike/AxisFollow.h"
#include "game/GameComponents.h"

namespace openride::bike::test {

BikeWorld::BikeWorld() {
  engine.makeCurrent();
  registerGameComponents();
  Content::setRoot(OPENRIDE_CONTENT_DIR);
  physics = bullet::BulletPhysics::install(engine);
}

BikeWorld::~BikeWorld() {
  // A test may hold several worlds, so the current engine can be another one by now. This one is
  // selected again before its physics is taken down, while the engine itself still exists.
  engine.makeCurrent();
  physics.reset();
}

SceneObject& BikeWorld::box(const std::string& name, const Vec3& centre, const Vec3& size, const Quat& rotation) {
  SceneObject& o = engine.createObject(name);
  o.transform().setPosition(centre);
  o.transform().setRotation(rotation);
  auto& collider = o.addComponent<physics::BoxCollider>();
  collider.size = size;
  return o;
}

SceneObject& BikeWorld::ground() {
  // Two triangles, not a huge box: short rays against a box kilometres wide
  // lose their precision, and the wheel probes are short.
  SceneObject& o = engine.createObject("Ground");
  auto& mesh = o.addComponent<physics::MeshCollider>();
  const float h = 2000;
  mesh.vertices = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
  // Both triangles are wound so that (b - a) x (c - a) points up. For 0, 2, 1 that is (2h, 0, 2h)
  // x (2h, 0, 0) = (0, 4h², 0).
  mesh.triangles = {0, 2, 1, 0, 3, 2};
  return o;
}

fisicaBIKES& BikeWorld::spawn(const std::string& templateName, const Vec3& at, float yawDegrees, const Quat& extraTilt) {
  // The templates put the axles at the root's height: stand the bike on its wheels.
  const float wheelRadius = templateName == "bicycle" ? 0.34f : 0.32f;
  auto made =
      instantiate(templateName, at + Vec3{0, wheelRadius + 0.01f, 0}, Quat::euler(0, yawDegrees, 0) * extraTilt);
  if (!made) throw std::runtime_error("template " + templateName + " did not load: " + made.error().message);
  SceneObject* bike = made.value();
  dropTouchControls(*bike);
  auto* controller = bike->component<fisicaBIKES>();
  if (!controller) throw std::runtime_error("template " + templateName + " has no bike controller");
  return *controller;
}

void BikeWorld::run(float seconds) {
  // Adding 0.5 rounds to the nearest frame, so a quotient a hair under a whole number does not
  // lose one: 0.1 s gives 6 frames.
  const int frames = static_cast<int>(seconds / kFrame + 0.5f);
  engine.runFrames(frames, kFrame);
}

float BikeWorld::speedOf(const fisicaBIKES& bike) { return bike.rb ? bike.rb->velocity().length() : 0.0f; }

void BikeWorld::roll(fisicaBIKES& bike, float speed) {
  const Vec3 v = bike.transform().forward() * speed;
  bike.rb->setVelocity(v);
  for (const Ref<SceneObject>& wheel : {bike.motoGeometry.fPhysicsWheel, bike.motoGeometry.rPhysicsWheel}) {
    auto* body = wheel->component<physics::RigidBody>();
    const float radius = wheel->component<physics::SphereCollider>()->radius;
    body->setVelocity(v);
    // Rolling without slip needs a spin of speed / radius in rad/s: 12 m/s on a 0.3 m wheel is 40.
    // With any other spin the tyre would start out skidding.
    body->setAngularVelocity(bike.transform().right() * (speed / radius));
  }
}

void BikeWorld::dropTouchControls(SceneObject& bike) {
  if (Transform* controls = bike.transform().find("Controls")) {
    controls->object().setActive(false);
    bike.scene().engine().destroy(controls->object());
  }
}

void BikeWorld::setThrottle(fisicaBIKES& bike, float axis) {
  bike.customAccelerationAxis = axis;
  // Only the sign of the axis counts here: 0.3 gives 2, -0.3 gives -2, and exactly 0 gives 0.
  bike.rawCustomAccelerationAxis = axis > 0 ? 2.0f : (axis < 0 ? -2.0f : 0.0f);
}

void BikeWorld::steerFrame(fisicaBIKES& bike, float target) {
  // Each call moves on from the axis the last one left, so reaching the target can take several
  // calls. The axis is set before the frame runs, so that frame already rides with it.
  const float axis = followAxis(target, bike.customSteerAxis, bike.steerControls.x, bike.steerControls.y, kFrame, false);
  setSteer(bike, axis);
  frame();
}

void BikeWorld::setSteer(fisicaBIKES& bike, float axis) {
  bike.customSteerAxis = axis;
  bike.customLeanAxis = axis;
}

}  // namespace openride::bike::test
