#pragma once
// The benchmark's baseline: the same bikes and ground built and stepped on
// Bullet directly, with nothing of our layer in between.
#include <memory>
#include <vector>

#include "platform/bullet/BenchBikeShape.h"

class btDiscreteDynamicsWorld;

namespace openride::bullet {

class RawBulletBikes {
 public:
  RawBulletBikes(int bikes, const BenchBikeShape& spec = {});
  ~RawBulletBikes();
  RawBulletBikes(const RawBulletBikes&) = delete;
  RawBulletBikes& operator=(const RawBulletBikes&) = delete;

  void step(float dt);
  /// Height of the first bike's body (metres), to check the world behaves.
  float firstBodyHeight() const;
  float firstBodyZ() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace openride::bullet
