#pragma once
// Front and rear suspension. On the owner's copy the physics moves two
// joints: the fork slides on a spring along y, the swingarm swings on an
// angular spring about x. How far each has moved is replicated at every
// network tick, and the other copies pose the same parts from those numbers.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"
#include "core/net/Replicated.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::bike {

class fisicaBIKES;

class SuspensaodaBIKES : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(SuspensaodaBIKES)

  /// Suspension active; when off both joints are locked.
  bool enable = false;
  /// Front slider; carries a configurable joint. Required.
  Ref<SceneObject> fSuspension;
  /// Rear swingarm; carries a configurable joint. Required.
  Ref<SceneObject> rSuspension;
  /// Spring of the front slider's y drive (N/m).
  float frontSpring = 0;
  /// Damper of the front slider's y drive (N·s/m).
  float frontDamper = 0;
  /// Spring of the swingarm's angular x drive (N·m/rad).
  float rearSpring = 0;
  /// Damper of the swingarm's angular x drive (N·m·s/rad).
  float rearDamper = 0;
  /// Drawn fork that turns with the handlebar (optional).
  Ref<SceneObject> frontSuspensionMesh;
  /// Drawn rear spring squashed as the swingarm turns (optional).
  Ref<SceneObject> spring;

  /// The bike controller beside this component. Required.
  Ref<fisicaBIKES> Controladordamoto;
  physics::JointDrive fDrive;
  physics::JointDrive rDrive;
  physics::SoftJointLimit fLimit;
  physics::SoftJointLimitSpring fSpring;
  /// Direction (own frame of the slider's parent) other copies move the front slider along.
  Vec3 fSuspensionDirection{0, 1, 0};
  Quat rSuspensionAngleInitialRot;
  Vec3 fSuspensionInitialPos;
  Vec3 initialSpringScale{1, 1, 1};

  // Replicated, in the order the wire numbers them.
  /// Distance of the front slider from its rest position (m); never negative.
  net::Replicated<float> fSuspensionElevation{this, 0.0f};
  /// Angle between the swingarm's rest and current rotations (degrees); never negative.
  net::Replicated<float> rSuspensionAngle{this, 0.0f};

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;
  /// Measures both joints and publishes the numbers; the owner's copy only.
  void tick();

  template <class F>
  void describe(F& f) {
    f("enable", enable);
    f("fSuspension", fSuspension);
    f("rSuspension", rSuspension);
    f("frontSpring", frontSpring);
    f("frontDamper", frontDamper);
    f("rearSpring", rearSpring);
    f("rearDamper", rearDamper);
    f("frontSuspensionMesh", frontSuspensionMesh);
    f("spring", spring);
    f("fSuspensionDirection", fSuspensionDirection);
  }

 private:
  /// The tick listener `t`, so it can be detached on destruction.
  int t = 0;
  Ref<net::NetManager> tickSource_;
};

/// Angle (degrees, 0..180) between two rotations as the suspension measures it:
/// 0 when they are all but equal (|dot| above 0.999999).
float suspensionAngleBetween(const Quat& a, const Quat& b);

}  // namespace openride::bike
