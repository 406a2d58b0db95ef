#include "core/net/NetTransformState.h"

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {

void NetTransformState::serialize(ByteWriter& out) const {
  out.writeVec3(position);
  out.writeQuat(rotation);
  out.writeVec3(scale);
}

bool NetTransformState::deserialize(ByteReader& in) {
  position = in.readVec3();
  rotation = in.readQuat();
  scale = in.readVec3();
  return in.ok();  // the reader refuses numbers that are not finite
}

bool NetTransformState::sameAs(const NetTransformState& o) const {
  return Vec3::distance(position, o.position) < kPositionTolerance &&
         Vec3::distance(scale, o.scale) < kScaleTolerance &&
         approxEqual(rotation, o.rotation, kRotationToleranceDegrees);
}

}  // namespace openride::net
