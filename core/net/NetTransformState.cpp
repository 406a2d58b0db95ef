#include "core/net/NetTransformState.h"

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {

namespace {
/// The byte after the rotation: whether a scale follows.
constexpr std::uint8_t kUnitScale = 0;
constexpr std::uint8_t kScaleFollows = 1;
}  // namespace

void NetTransformState::serialize(ByteWriter& out) const {
  out.writeVec3(position);
  out.writeQuat(rotation);
  // Almost every pose is at unit scale: one byte says so instead of twelve.
  const bool unit = scale.x == 1 && scale.y == 1 && scale.z == 1;
  out.writeU8(unit ? kUnitScale : kScaleFollows);
  if (!unit) out.writeVec3(scale);
}

bool NetTransformState::deserialize(ByteReader& in) {
  position = in.readVec3();
  rotation = in.readQuat();
  const std::uint8_t scaleFlag = in.readU8();
  if (scaleFlag == kScaleFollows) {
    scale = in.readVec3();
  } else if (scaleFlag == kUnitScale) {
    scale = {1, 1, 1};
  } else {
    in.fail();
  }
  return in.ok();  // the reader refuses numbers that are not finite
}

bool NetTransformState::sameAs(const NetTransformState& o) const {
  return Vec3::distance(position, o.position) < kPositionTolerance &&
         Vec3::distance(scale, o.scale) < kScaleTolerance &&
         approxEqual(rotation, o.rotation, kRotationToleranceDegrees);
}

}  // namespace openride::net
