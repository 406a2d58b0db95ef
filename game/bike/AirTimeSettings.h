#pragma once
// How the bike behaves off the ground.

namespace openride::bike {

struct AirTimeSettings {
  /// Enables stunt mode and the smooth orientation blend.
  bool freestyle = false;
  /// Scale of the pitch impulse the throttle gives in stunt mode (N·s per unit of axis).
  float airTimeRotationSensitivity = 0;
  /// Ground distance (m, from 1 m above the bike's origin) above which stunt mode starts.
  float heightThreshold = 0;
  /// Rate of the orientation blend back to upright (per second).
  float groundSnapSensitivity = 0;

  template <class F>
  void describe(F& f) {
    f("freestyle", freestyle);
    f("airTimeRotationSensitivity", airTimeRotationSensitivity);
    f("heightThreshold", heightThreshold);
    f("groundSnapSensitivity", groundSnapSensitivity);
  }
};

}  // namespace openride::bike
