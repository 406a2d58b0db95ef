#pragma once
// The gearbox has no ratios of its own: each gear is a band of speed
// `numOfGears` m/s wide, so a five-speed bike is in gear 1 from 0 to 5 m/s,
// gear 2 from 5 to 10 m/s, ... and its top gear runs out at 25 m/s.

namespace openride::bike {

struct GearReading {
  int gear = 0;      // gear band the speed falls in, 0..numOfGears
  float ratio = 0;   // position of the speed inside that band, 0..1
};

/// Gear and band position for a speed (m/s) with `numOfGears` bands.
/// A non-finite band position (no gears) reads as gear 0.
GearReading readGear(float speed, int numOfGears);

}  // namespace openride::bike
