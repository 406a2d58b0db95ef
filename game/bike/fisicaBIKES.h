#pragma once
// The bike controller. One copy of each bike lives on every peer: the owner's
// copy turns the input axes into gears, torque, pushes, steering, lean and
// wheelies every physics step and publishes the rider's state in replicated
// variables; every other copy only spins its drawn wheels from them and shows
// the rider's name plate.
#include <span>
#include <string>

#include "core/math/Curve.h"
#include "core/math/Quat.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/net/FixedString.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/ConfigurableJoint.h"
#include "core/physics/Physics.h"
#include "core/physics/SphereCollider.h"
#include "core/physics/RigidBody.h"
#include "core/reflect/TemplateRef.h"
#include "core/scene/Handle.h"
#include "core/time/Routine.h"
#include "game/bike/AirTimeSettings.h"
#include "game/bike/CONFIG.h"
#include "game/bike/EngineSettings.h"
#include "game/bike/MotoGeometry.h"
#include "game/bike/WheelFrictionSettings.h"

namespace openride::bike {

class fisicaBIKES : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(fisicaBIKES)

  // --- scene-set tuning --------------------------------------------------
  /// Drive train.
  EngineSettings engineSettings;
  /// Parts of the model the controller moves.
  MotoGeometry motoGeometry;
  /// Tyre grip.
  WheelFrictionSettings wheelFrictionSettings;
  /// Wheelie tuning.
  bike::CONFIG CONFIG;
  /// Handlebar angle (degrees) at full steering, against speed (m/s).
  Curve steerAngle;
  /// Button steering: x = sensitivity, y = gravity of the steering axis (per second).
  Vec2 steerControls;
  /// Local axis the handlebar turns about.
  Vec3 RotationAxis{0, 1, 0};
  /// Lean angle (degrees) against the lean axis (-1..1).
  Curve leanCurve;
  /// Tilt (degrees) of the drawn second front wheel per unit of steering.
  float axisAngle = 0;
  /// Centre of mass of the body in its own frame (m), outside stunt mode.
  Vec3 centerOfMassOffset;
  /// Weight of the drawn second front wheel's tilt about x.
  float xQuat = 0;
  /// Weight of the drawn second front wheel's tilt about z.
  float zQuat = 0;
  /// Whether the roll also follows the body's own current roll.
  bool groundConformity = false;
  /// Behaviour off the ground.
  AirTimeSettings airTimeSettings;
  /// Template of the floating name plate shown above other riders' bikes.
  TemplateRef NamePlateTemplate;
  /// Forward lean of the rider on a wheelie (degrees).
  float angleOnWheelie = 50;

  // --- state the physics step keeps --------------------------------------
  bool isReversing = false;   // rolling backwards faster than 5 m/s
  bool isAirborne = false;    // ground more than 1.5 m below the probe point
  bool stuntMode = false;     // high above ground with freestyle on
  float turnLeanAmount = 0;   // lean (degrees) put into the roll
  physics::RaycastHit hit;    // last ground ray of the step
  float groundZ = 0;          // last roll sampled by ground conformity (degrees)
  int currGear = 0;           // gear computed from speed this step
  int prevGear = 0;           // gear computed the step before
  bool changeGear = false;    // a computed gear may be engaged
  bool isOnWheelie = false;   // front wheel up, rear wheel down (frame update)
  bool disableHandles = false;  // tricks hold the handlebar themselves
  bool lastLeft = false;      // side of the last steering on a wheelie
  float currentTopSpeed = 0;  // copy of topSpeed
  Quat initialHandlesRotation;

  // --- bodies and joints found at set-up ---------------------------------
  Ref<physics::RigidBody> rb;
  Ref<physics::RigidBody> fWheelRb;
  Ref<physics::RigidBody> secondaryFWheelRb;
  Ref<physics::RigidBody> rWheelRb;
  Ref<physics::ConfigurableJoint> fPhysicsWheelConfigJoint;
  Ref<physics::ConfigurableJoint> secondaryFPhysicsWheelConfigJoint;
  Ref<physics::ConfigurableJoint> rPhysicsWheelConfigJoint;

  // --- axes the controls write on the owner's copy -----------------------
  /// Steering, -1 (left) to 1 (right).
  float customSteerAxis = 0;
  /// Smoothed throttle (+) and brake (-), -1 to 1.
  float customAccelerationAxis = 0;
  /// Wheelie button or joystick-down held.
  bool wheelieInput = false;

  // --- replicated, in the order the wire numbers them --------------------
  /// Lean axis, -1 to 1.
  net::Replicated<float> customLeanAxis{this, 0.0f};
  /// Unsmoothed drive reading: 2 throttle, -2 brake, 0 none.
  net::Replicated<float> rawCustomAccelerationAxis{this, 0.0f};
  /// Speed scaled to 0..1, full at 5 m/s; leans the rider.
  net::Replicated<float> pickUpSpeed{this, 0.0f};
  /// Rear wheel spin about its own x axis (rad/s); spins every copy's drawn wheels.
  net::Replicated<float> deltaAngularVelocity{this, 0.0f};
  /// Rider's display name.
  net::Replicated<net::FixedString32> playerName{this, net::FixedString32{}};
  /// Last chat line this bike's rider sent.
  net::Replicated<net::FixedString512> message{this, net::FixedString512{}};

  // --- links ---------------------------------------------------------------
  /// Name plate shown on other riders' copies; none on the owner's.
  Ref<SceneObject> NamePlate;
  /// Set on a non-owner copy once a name has arrived.
  bool isNameSet = false;
  /// The rider's procedural IK on this bike, where the bike has one.
  Ref<Component> dsMPIKH;
  /// The scene's chat console, where the scene has one.
  Ref<Component> console;
  /// Rider body lean the frame update steers (degrees); handed to dsMPIKH.
  float leanFowardAngle = 0;
  float leanSidewaysAngle = 0;

  /// The local rider's bike. Never cleared: test it for liveness.
  static Ref<fisicaBIKES> Owner;

  fisicaBIKES() = default;

  // --- lifecycle ---------------------------------------------------------
  void onCreate() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onUpdate() override;
  void onDisable() override;
  void onDestroy() override;

  // --- operations ----------------------------------------------------------
  /// Follows the named platform input axis into `axis` and returns it.
  float CustomInput(const std::string& name, float& axis, float sensitivity, float gravity, bool isRaw);
  /// A hook for input smoothing; does nothing.
  void ApplyCustomInput() {}
  /// Samples the body's roll into groundZ when `toggle`, and returns groundZ.
  float GroundConformity(bool toggle);
  /// Disengages the gear for `time` seconds of game time, then lets the computed one in.
  Routine GearChange(float time);
  /// Change handler of `message`: the line goes to the chat console.
  void AddToConsole(const net::FixedString512& previous, const net::FixedString512& current);

  template <class F>
  void describe(F& f) {
    f("engineSettings", engineSettings);
    f("motoGeometry", motoGeometry);
    f("wheelFrictionSettings", wheelFrictionSettings);
    f("CONFIG", CONFIG);
    f("steerAngle", steerAngle);
    f("steerControls", steerControls);
    f("RotationAxis", RotationAxis);
    f("leanCurve", leanCurve);
    f("axisAngle", axisAngle);
    f("centerOfMassOffset", centerOfMassOffset);
    f("xQuat", xQuat);
    f("zQuat", zQuat);
    f("groundConformity", groundConformity);
    f("airTimeSettings", airTimeSettings);
    f("NamePlateTemplate", NamePlateTemplate);
    f("angleOnWheelie", angleOnWheelie);
    // State, so the dump and scripted rides can watch it.
    f("isReversing", isReversing);
    f("isAirborne", isAirborne);
    f("stuntMode", stuntMode);
    f("turnLeanAmount", turnLeanAmount);
    f("groundZ", groundZ);
    f("currGear", currGear);
    f("prevGear", prevGear);
    f("changeGear", changeGear);
    f("isOnWheelie", isOnWheelie);
    f("disableHandles", disableHandles);
    f("lastLeft", lastLeft);
    f("customSteerAxis", customSteerAxis);
    f("customAccelerationAxis", customAccelerationAxis);
    f("wheelieInput", wheelieInput);
    f("customLeanAxis", customLeanAxis);
    f("rawCustomAccelerationAxis", rawCustomAccelerationAxis);
    f("pickUpSpeed", pickUpSpeed);
    f("deltaAngularVelocity", deltaAngularVelocity);
    f("playerName", playerName);
    f("message", message);
  }

 private:
  void setUpBodies();
  void ownerStep();
  void mirrorStep();
  void steerFrontWheels();
  void applyDrive(float speed);
  void gripTyres();
  void probeGround();
  void orient();
  void applyWheelie();
  void spinPedals();
  void poseSecondFrontWheel(float speed);
  /// A wheel and the ground the step's ray found under it.
  struct TyreOnGround {
    SceneObject* wheel = nullptr;
    physics::RaycastHit ground;
    bool onGround = false;
  };
  /// Sideways speed of a wheel near the ground, damped by its friction pair; false off the ground.
  bool dampSideways(SceneObject& wheel, physics::RigidBody& body, const Vec2& frictionPair, physics::RaycastHit& ground);
  /// The tyres' side grip: a push on the body at each contact against its sideways slip.
  void holdTyresSideways(std::span<const TyreOnGround> tyres);
  /// Side friction of a tyre on the ground it stands on, combined as the physics combines it.
  static float sideFriction(const physics::SphereCollider* wheel, const physics::RaycastHit& ground);
  void updateRiderLean();
  void fillNamePlate();
  void keepRearWheelOnItsAxle();
  /// Leaves a wheel only the spin about its axle on top of its carrier's turning.
  static void keepSpinOnAxle(physics::RigidBody& wheel, physics::RigidBody& carrier, const Vec3& axle);

  /// Rear wheel's rotation relative to the bike's body, at set-up.
  Quat rearWheelRest_;
};

}  // namespace openride::bike
