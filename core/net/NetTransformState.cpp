#include "core/net/NetTransformState.h"

#include <cmath>

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {

namespace {
bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
}  // namespace

void NetTransformState::serialize(ByteWriter& out) const {
  out.writeVec3(position);
  out.writeQuat(rotation);
  out.writeVec3(scale);
}

bool NetTransformState::deserialize(ByteReader& in) {
  position = in.readVec3();
  rotation = in.readQuat();
  scale = in.readVec3();
  // A pose of NaNs would poison the physics and the renderer of every peer.
  if (!finite(position) || !finite(rotation) || !finite(scale)) in.fail();
  return in.ok();
}

bool NetTransformState::sameAs(const NetTransformState& o) const {
  return Vec3::distance(position, o.position) < kPositionTolerance &&
         Vec3::distance(scale, o.scale) < kScaleTolerance &&
         approxEqual(rotation, o.rotation, kRotationToleranceDegrees);
}

}  // namespace openride::net
