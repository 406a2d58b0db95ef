#pragma once
// One limb a trick moves: a hand or foot target of the rider's rig that goes
// to a pose on the bike while the trick runs, and what it was before.
#include "core/anim/MultiParentConstraint.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "core/math/Vec3.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"

namespace openride::rider {

class HandController;

struct Limb {
  /// The rig target the trick moves.
  Ref<SceneObject> limbToMove;
  /// The pose it takes during the trick.
  Ref<SceneObject> moveTo;
  /// Its parent during the trick.
  Ref<Transform> parent;
  /// Its parent, local position and local Euler angles (degrees, 0..360) before the trick.
  Ref<Transform> firstParent;
  Vec3 firstPosition;
  Vec3 firstRotation;
  /// The hand that opens during the trick (optional).
  Ref<HandController> hand;
  /// Constraints whose weight follows the trick's progress (optional).
  Ref<anim::TwoBoneIKConstraint> tIk;
  Ref<anim::MultiParentConstraint> mIk;
  /// The limb is pressed onto the road below `moveTo`.
  bool willTouchGround = false;

  template <class F>
  void describe(F& f) {
    f("limbToMove", limbToMove);
    f("moveTo", moveTo);
    f("parent", parent);
    f("hand", hand);
    f("tIk", tIk);
    f("mIk", mIk);
    f("willTouchGround", willTouchGround);
  }
};

}  // namespace openride::rider
