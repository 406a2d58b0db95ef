/*
 * Lets a test build its objects, advance the engine in fixed steps, and then read the bodies or
 * what a TouchLog noted. The builders create objects in the fixture's engine and return references
 * into it, so these are good only while the fixture lives.
 */
#pragma once
// A real engine with Bullet installed, and builders for the usual test props.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/physics/BoxCollider.h"
#include "core/physics/Contact.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "core/scene/Engine.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::testing {

class PhysicsFixture : public ::testing::Test {
 protected:
  // Fifty steps make one simulated second.
  static constexpr float kStep = 0.02f;

  // `engine` is declared before `physics`, so it is already built when Bullet is installed on it.
  PhysicsFixture() : physics(bullet::BulletPhysics::install(engine)) {}

  /// A static box whose top face lies at y = topY.
  SceneObject& ground(float topY = 0, Vec3 size = {100, 1, 100}, std::string name = "Ground") {
    SceneObject& o = engine.createObject(std::move(name));
    // The box is centred on its object: with topY 0 and a height of 1 the centre goes to y = -0.5.
    // No RigidBody is added, which keeps it static.
    o.transform().setPosition({0, topY - size.y / 2, 0});
    o.addComponent<physics::BoxCollider>().size = size;
    return o;
  }

  physics::RigidBody& ball(Vec3 position, float radius = 0.5f, float mass = 1, std::string name = "Ball") {
    SceneObject& o = engine.createObject(std::move(name));
    o.addComponent<physics::SphereCollider>().radius = radius;
    return body(o, position, mass);
  }

  physics::RigidBody& crate(Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1, std::string name = "Crate") {
    SceneObject& o = engine.createObject(std::move(name));
    o.addComponent<physics::BoxCollider>().size = size;
    return body(o, position, mass);
  }

  /// A rigid body of `mass` on `o`, placed at `position`.
  physics::RigidBody& body(SceneObject& o, Vec3 position, float mass) {
    o.transform().setPosition(position);
    auto& rb = o.addComponent<physics::RigidBody>();
    rb.setMass(mass);
    return rb;
  }

  void steps(int n) { engine.runFrames(n, kStep); }

  Engine engine;
  // Declared after the engine so that it is destroyed first.
  std::unique_ptr<bullet::BulletPhysics> physics;
};

/// Counts the contact and trigger events its object receives.
class TouchLog : public Component {
 public:
  int begins = 0, stays = 0, ends = 0, triggerBegins = 0, triggerEnds = 0;
  // A length is never negative, so -1 means that no contact has begun yet.
  float firstSpeed = -1;
  int firstPointCount = 0;
  Vec3 firstNormal{};
  Collider* lastOther = nullptr;

  void onContactBegin(const Contact& c) override {
    // Only the first contact fills the first... fields. If one at speed 3 is followed by one at
    // speed 1, firstSpeed stays 3 and begins is 2.
    if (begins++ == 0) {
      firstSpeed = c.relativeVelocity.length();
      firstPointCount = static_cast<int>(c.points.size());
      // Without contact points the normal stays as it was initialised.
      if (!c.points.empty()) firstNormal = c.points[0].normal;
    }
    // Contacts and triggers both write this, so it holds whichever began last.
    lastOther = c.collider;
  }
  void onContactStay(const Contact&) override { ++stays; }
  void onContactEnd(const Contact&) override { ++ends; }
  void onTriggerBegin(Collider& other) override {
    ++triggerBegins;
    lastOther = &other;
  }
  void onTriggerEnd(Collider&) override { ++triggerEnds; }
};

}  // namespace openride::testing
