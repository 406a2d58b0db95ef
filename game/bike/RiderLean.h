#pragma once
// What the bike hands the rider's IK each frame on the owner's copy: the body
// lean it steers and whether it is on a wheelie. The rider's IK implements it,
// so the bike needs nothing of the rider's folder.

namespace openride::bike {

class RiderLean {
 public:
  virtual ~RiderLean() = default;
  /// Forward and sideways lean of the rider's body (degrees) and the wheelie flag.
  virtual void takeRiderLean(float forwardLean, float sidewaysLean, bool onWheelie) = 0;
};

}  // namespace openride::bike
