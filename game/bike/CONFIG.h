#pragma once
// Wheelie tuning. These defaults are the only tuning the code fixes; a bike
// template may override them.

namespace openride::bike {

struct CONFIG {
  /// Scale of the nose-down torque when braking on a wheelie (rad/s² per unit of axis, /5).
  float WheelieBrakeForce = 5;
  /// Scale of the wheelie lift from the throttle axis (rad/s² per unit of axis, /5).
  float WheelieMultiplier = 5;
  /// Angular drag of the bike body while the wheelie input is held with throttle.
  float WheelieDrag = 15;
  /// Yaw acceleration per unit of steering on a wheelie (rad/s²).
  float wheelieAngularMultiplier = 90;

  template <class F>
  void describe(F& f) {
    f("WheelieBrakeForce", WheelieBrakeForce);
    f("WheelieMultiplier", WheelieMultiplier);
    f("WheelieDrag", WheelieDrag);
    f("wheelieAngularMultiplier", wheelieAngularMultiplier);
  }
};

}  // namespace openride::bike
