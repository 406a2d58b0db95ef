/*
 * Builds a ground box and a grid of simple bikes directly in a Bullet world, each bike a box with
 * two sphere wheels held by constraints, and steps it. The constructor adds the ground first, so
 * bodies[0] is the ground and bodies[1] the first bike's body, which both readers at the end rely
 * on.
 */
#include "platform/bullet/RawBulletBikes.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace openride::bullet {

struct RawBulletBikes::Parts {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Takes pointers to the four members above, so they must be declared before it.
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<btTypedConstraint>> joints;

  btRigidBody* addBody(btCollisionShape* shape, float mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    // Mass 0 makes a static body in Bullet, and its inertia stays zero.
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    // Moving bodies never fall asleep, so every step solves all the bikes.
    if (mass > 0) bodies.back()->forceActivationState(DISABLE_DEACTIVATION);
    // Bullet multiplies the two frictions; √0.6 each gives the 0.6 our default material gives.
    bodies.back()->setFriction(std::sqrt(0.6f));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
};

RawBulletBikes::RawBulletBikes(int bikes, const BenchBikeShape& spec) : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  p.world.setGravity(btVector3(0, -9.81f, 0));
  p.world.getSolverInfo().m_numIterations = 10;
  // Box sizes are half extents: 0.5 up from a centre at -0.5 puts the top of the ground at height
  // 0.
  p.shapes.push_back(std::make_unique<btBoxShape>(btVector3(500, 0.5f, 500)));
  p.addBody(p.shapes.back().get(), 0, btVector3(0, -0.5f, 0));
  p.shapes.push_back(std::make_unique<btBoxShape>(
      btVector3(spec.bodyWidth / 2, spec.bodyHeight / 2, spec.bodyLength / 2)));
  btCollisionShape* bodyShape = p.shapes.back().get();
  p.shapes.push_back(std::make_unique<btSphereShape>(spec.wheelRadius));
  btCollisionShape* wheelShape = p.shapes.back().get();
  // Ten bikes give ceil(3.16) = 4 per row, so bike 5 stands in column 1 of row 1.
  const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(bikes))));
  for (int i = 0; i < bikes; ++i) {
    const btVector3 at((i % perRow) * spec.spacing, spec.rideHeight(), (i / perRow) * spec.spacing * 2);
    btRigidBody* body = p.addBody(bodyShape, spec.bodyMass, at);
    body->setLinearVelocity(btVector3(0, 0, spec.rollingSpeed));
    for (float side : {1.0f, -1.0f}) {
      const btVector3 offset(0, -spec.wheelDrop, side * spec.wheelBase);
      btRigidBody* wheel = p.addBody(wheelShape, spec.wheelMass, at + offset);
      wheel->setLinearVelocity(btVector3(0, 0, spec.rollingSpeed));
      btTransform inBody = btTransform::getIdentity();
      inBody.setOrigin(offset);
      auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(*body, *wheel, inBody, btTransform::getIdentity(),
                                                                    RO_XYZ);
      for (int axis = 0; axis < 6; ++axis) joint->setLimit(axis, 0, 0);
      // A lower limit above the upper one frees the axis in Bullet, while equal limits lock it.
      joint->setLimit(3, 1, -1);  // spins about its x axis
      // True turns off collision between the linked pair, so a wheel may overlap its body.
      p.world.addConstraint(joint.get(), true);
      p.joints.push_back(std::move(joint));
    }
  }
}

RawBulletBikes::~RawBulletBikes() {
  Parts& p = *parts_;
  // The world is declared before these objects and so is destroyed after them; it must let go of
  // them first, and of the constraints before the bodies they join.
  for (auto& j : p.joints) p.world.removeConstraint(j.get());
  for (auto& b : p.bodies) p.world.removeRigidBody(b.get());
}

// Zero substeps makes Bullet take one step of exactly dt, with no leftover time carried over.
void RawBulletBikes::step(float dt) { parts_->world.stepSimulation(dt, 0, dt); }

float RawBulletBikes::firstBodyHeight() const {
  return parts_->bodies.size() > 1 ? parts_->bodies[1]->getWorldTransform().getOrigin().y() : 0;
}

}  // namespace openride::bullet

namespace openride::bullet {

float RawBulletBikes::firstBodyZ() const {
  return parts_->bodies.size() > 1 ? parts_->bodies[1]->getWorldTransform().getOrigin().z() : 0;
}

}  // namespace openride::bullet
