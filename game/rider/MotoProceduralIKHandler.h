#pragma once
// On the rider object: the rider's upper body follows the bike. It sets how
// strongly the hip, chest and head constraints pull, swings and turns the
// chest target so the rider leans into turns and back on wheelies, and
// pitches, rolls and pushes the whole rider on the seat. The owner's bike
// hands it the body lean each frame; the lean is replicated, so every copy
// poses its own rider from the same values.
#include "core/anim/MultiAimConstraint.h"
#include "core/anim/MultiParentConstraint.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/scene/Handle.h"
#include "game/bike/RiderLean.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

class MotoAnimController;

class MotoProceduralIKHandler : public net::NetComponent, public bike::RiderLean {
 public:
  OPENRIDE_COMPONENT(MotoProceduralIKHandler)

  // --- scene-set tuning --------------------------------------------------------
  /// Clamp of the chest, hip and head weights: x lowest, y highest (0..1).
  Vec2 chestIKRange{0, 1};
  Vec2 hipIKRange{0, 1};
  Vec2 headIKRange{0, 1};
  /// Share of its own rotation the chest target keeps each frame (0 = computed pose, 1 = unchanged).
  float stuntModeBody = 0;
  /// Extra height of the chest target (m).
  float wheelieFactor = 0;
  /// Direction the chest target is pushed by 0.05 m.
  Vec3 impactDirection{0, 0, 1};
  /// Depth of the rider on the seat (m): x on a wheelie, y otherwise; it moves to -x or -y.
  Vec2 MaxMin{0, 0};
  /// Only x: extra pitch (degrees) of the swing and the body off a wheelie.
  Vec3 rotationOffset{0, 0, 0};

  // --- found when created --------------------------------------------------------
  Ref<bike::fisicaBIKES> Controladordamoto;
  Ref<MotoAnimController> motoAnimController;
  Ref<Transform> chestIKTarget;
  Ref<anim::TwoBoneIKConstraint> chestRange;
  Ref<anim::MultiParentConstraint> hipRange;
  Ref<anim::MultiAimConstraint> headRange;
  /// The chest target's local position, and its world pitch (degrees, 0..360), as created.
  Vec3 chestOffset;
  float initialChestRotationX = 0;

  /// The bike's signed pitch (degrees, -180..180], owner only; published a frame late.
  float turnAngleX = 0;

  // --- replicated, in the order the wire numbers them ------------------------------
  /// Written by the owner's bike: forward and sideways body lean (degrees), wheelie flag.
  net::Replicated<float> leanFowardAngle{this, 0.0f};
  net::Replicated<float> leanSidewaysAngle{this, 0.0f};
  net::Replicated<bool> isOnWheelie{this, false};
  /// The owner's own values, for the other copies.
  net::Replicated<Vec3> impactDirectionNV{this, Vec3{0, 0, 1}};
  net::Replicated<float> turnAngleXNV{this, 0.0f};
  net::Replicated<float> stuntModeBodyNV{this, 0.0f};
  net::Replicated<float> wheelieFactorNV{this, 0.0f};

  template <class F>
  void describe(F& f) {
    f("chestIKRange", chestIKRange);
    f("hipIKRange", hipIKRange);
    f("headIKRange", headIKRange);
    f("stuntModeBody", stuntModeBody);
    f("wheelieFactor", wheelieFactor);
    f("impactDirection", impactDirection);
    f("MaxMin", MaxMin);
    f("rotationOffset", rotationOffset);
    f("turnAngleX", turnAngleX);
    f("leanFowardAngle", leanFowardAngle);
    f("leanSidewaysAngle", leanSidewaysAngle);
    f("isOnWheelie", isOnWheelie);
    f("impactDirectionNV", impactDirectionNV);
    f("turnAngleXNV", turnAngleXNV);
    f("stuntModeBodyNV", stuntModeBodyNV);
    f("wheelieFactorNV", wheelieFactorNV);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  void takeRiderLean(float forwardLean, float sidewaysLean, bool onWheelie) override;

 private:
  /// What differs between the owner's pose and a copy's.
  struct PoseInputs {
    float sideShift;      // chest target's sideways move per unit of lean axis (m)
    float wheelieHeight;  // extra chest height (m)
    Vec3 impact;          // push direction of the chest target
    float pitch;          // the bike's signed pitch (degrees)
    float keepRotation;   // share of the chest's own rotation kept
    float yawLeanSign;    // sideways lean turns the chest's yaw by -S (owner) or +S (copy)
  };
  void findParts();
  void setWeights();
  void pose(const PoseInputs& in);
};

}  // namespace openride::rider
