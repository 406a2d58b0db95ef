#pragma once
// The drive train: gear bands, rear-wheel torque and the pushes on the body.
#include "core/math/Curve.h"

namespace openride::bike {

struct EngineSettings {
  /// Number of gears, and the width of each gear band in m/s of speed; at least 1.
  int numOfGears = 0;
  /// Drive torque on the rear wheel at full throttle (N·m).
  float torque = 0;
  /// Forward push on the body (N) against gearRatio; braking and reverse push against the (negative) throttle axis.
  Curve accelerationCurve;
  /// Nominal top speed (m/s); informational, nothing limits the speed with it.
  float topSpeed = 0;
  /// Below this speed (m/s) a held brake also pushes the bike backwards.
  float reversingSpeed = 0;
  /// Engaged gear; 0 while a gear change is in progress. Driven by the physics step.
  int currentGear = 0;
  /// Where the speed lies inside the current gear band, 0..1. Driven by the physics step.
  float gearRatio = 0;

  template <class F>
  void describe(F& f) {
    f("numOfGears", numOfGears);
    f("torque", torque);
    f("accelerationCurve", accelerationCurve);
    f("topSpeed", topSpeed);
    f("reversingSpeed", reversingSpeed);
    f("currentGear", currentGear);
    f("gearRatio", gearRatio);
  }
};

}  // namespace openride::bike
