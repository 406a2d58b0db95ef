#pragma once
// What both crash components do to the bike when the rider leaves it or gets
// back on: the wheels' colliders, the controller's switch, the centre of mass,
// the side stand, and the pitch that decides a networked crash.
#include "core/math/Quat.h"
#include "core/time/Result.h"
#include "core/time/Routine.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

/// Absolute pitch of a bike with this rotation (degrees, 0..90), whatever its roll.
float pitchAngle(const Quat& rotation);

/// Switches the sphere colliders of both physics wheels; an error names the missing one.
Result<Done> setWheelCollidersEnabled(bike::fisicaBIKES& controller, bool enabled);
/// With the rider off, the stand-in colliders take the wheels' place and the
/// controller stops at once; with the rider back on, the other way round.
/// A missing wheel collider is logged and the rest still done.
void swapWheelColliders(bike::fisicaBIKES& controller, SceneObject& standIns, bool riderOff);
/// Moves the body's centre of mass to the centre of the controller's box collider,
/// low in the frame, so the riderless bike falls over under its own weight.
Result<Done> dropCentreOfMass(bike::fisicaBIKES& controller);
/// Puts the riding centre of mass (`centerOfMassOffset`) back.
Result<Done> restoreCentreOfMass(bike::fisicaBIKES& controller);

/// Waits 0.25 s, then switches the controller: long enough for the crash's
/// last physics step to finish with the rider's input.
Routine toggleController(Ref<bike::fisicaBIKES> controller, bool enabled);

/// 0 parks the bike on its side stand, 1 lifts it off (enabling the controller
/// when `enableOnLift`), anything else does nothing.
Routine standBike(Ref<bike::fisicaBIKES> controller, Ref<physics::RigidBody> body, int instruction,
                  bool enableOnLift);

}  // namespace openride::rider
