#pragma once
// Motos from their template on flat ground, in rows 4 m apart, riding side by
// side in gentle curves, one physics step (0.02 s) per frame: the world the
// rider's benchmark times.
#include <chrono>
#include <memory>
#include <vector>

#include "core/anim/AnimationSystem.h"
#include "core/physics/BoxCollider.h"
#include "core/reflect/SceneFiles.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/GameComponents.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/physics/Collider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/FrictionMaterial.h"
#include "core/physics/RigidBody.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::bench {

/// What a bike's step is made of: its own logic and what it stands on (its
/// bodies, colliders, materials, joints and network objects). The rest of the
/// template (rider, lights and sounds, cameras, gauges, workshop pieces) is not.
inline bool partOfTheBikeStep(const Component& c) {
  return dynamic_cast<const bike::fisicaBIKES*>(&c) || dynamic_cast<const bike::SuspensaodaBIKES*>(&c) ||
         dynamic_cast<const physics::RigidBody*>(&c) || dynamic_cast<const physics::Collider*>(&c) ||
         dynamic_cast<const physics::ConfigurableJoint*>(&c) || dynamic_cast<const physics::FrictionMaterial*>(&c) ||
         dynamic_cast<const net::NetObject*>(&c) || dynamic_cast<const net::NetTransform*>(&c);
}

struct RidingFleet {
  static constexpr float kStep = 0.02f;

  Engine engine;
  std::unique_ptr<bullet::BulletPhysics> physics;
  std::vector<bike::fisicaBIKES*> bikes;

  /// `perRow` bikes side by side in each row; `animated` runs the riders' clips and rigs as the game does.
  RidingFleet(int count, int perRow, bool animated) {
    engine.makeCurrent();
    registerGameComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
    physics = bullet::BulletPhysics::install(engine);
    if (animated) anim::AnimationSystem::install(engine);
    SceneObject& ground = engine.createObject("Ground");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<physics::BoxCollider>().size = {4000, 1, 4000};
    for (int i = 0; i < count; ++i) {
      const Vec3 at{static_cast<float>(i % perRow) * 4.0f, 0.33f, static_cast<float>(i / perRow) * 6.0f};
      SceneObject* o = instantiate("moto", at, Quat::identity()).value();
      // The benchmark holds the axes itself; the touch controls would write them back to rest.
      if (Transform* controls = o->transform().find("Controls")) engine.destroy(controls->object());
      bikes.push_back(o->component<bike::fisicaBIKES>());
    }
    engine.runFrames(25, kStep);  // set-up and settling
    for (bike::fisicaBIKES* b : bikes) {
      b->customAccelerationAxis = 0.6f;
      b->rawCustomAccelerationAxis = 2.0f;
      b->customSteerAxis = 0.1f;
      b->customLeanAxis = 0.1f;
    }
    engine.runFrames(50, kStep);
  }

  ~RidingFleet() { physics.reset(); }

  /// One frame, its wall-clock time in microseconds.
  double timedFrame() {
    const auto start = std::chrono::steady_clock::now();
    engine.runFrame(kStep);
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  }
};

}  // namespace openride::bench
