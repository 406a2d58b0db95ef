#pragma once
// Holds a body's lean inside Bullet's solve: one angular row against the
// fixed world about the body's horizontal heading, which turns the roll and
// nothing else, so the tyre contacts and the held lean are solved together
// and a side force at the tyres pushes the body sideways instead of tipping it.
#include <BulletDynamics/ConstraintSolver/btTypedConstraint.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace openride::bullet {

class LeanHoldConstraint final : public btTypedConstraint {
 public:
  /// `comFrame`: the body's centre-of-mass frame in its object's frame, kept
  /// alive and up to date by the owner, since the lean is the object's.
  LeanHoldConstraint(btRigidBody& body, const btTransform& comFrame);

  /// Lean to hold (radians): the roll of the body's object, 0 upright, positive to the left.
  void setTarget(float radians) { target_ = radians; }
  float target() const { return target_; }

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  void setParam(int, btScalar, int) override {}
  btScalar getParam(int, int) const override { return 0; }

 private:
  const btTransform& comFrame_;
  float target_ = 0;
};

}  // namespace openride::bullet
