/*
 * Moves an object as if it were the child of several weighted sources at once. solve() turns each
 * source's pose and stored offset into a candidate pose, averages these by share and blends from
 * the object's current pose towards the mean.
 */
#include "core/anim/MultiParentConstraint.h"

#include <algorithm>

#include "core/anim/RigMath.h"
#include "core/math/MathUtil.h"

namespace openride::anim {

// Stores the object's pose in each source's frame, leaving out scale. An unrotated source at x = 3
// and the object at x = 5 give 2; at full weight, moving the source to 10 takes the object to 12.
// A changed source count retakes every offset, not just the new ones.
void MultiParentConstraint::takeOffsets(const Transform& object) {
  offsets_.assign(data.sourceObjects.size(), Offset{});
  for (std::size_t i = 0; i < data.sourceObjects.size(); ++i) {
    const Transform* s = data.sourceObjects[i].object.get();
    if (!s) continue;
    Quat inv = s->rotation().inverse();
    if (data.maintainPositionOffset) offsets_[i].position = inv * (object.position() - s->position());
    if (data.maintainRotationOffset) offsets_[i].rotation = (inv * object.rotation()).normalized();
  }
  offsetsTaken_ = true;
}

void MultiParentConstraint::solve(float rigWeight) {
  Transform* object = data.constrainedObject.get();
  if (!object) return;
  // Sources added after the first solve get their offsets then too.
  if (!offsetsTaken_ || offsets_.size() != data.sourceObjects.size()) takeOffsets(*object);
  float w = effectiveWeight(rigWeight);
  if (w <= 0) return;

  float total = 0;
  for (const WeightedSource& s : data.sourceObjects) {
    if (s.object) total += std::max(0.0f, s.weight);
  }
  if (total <= 0) return;
  // Shares above 1 in total are scaled down; below 1 the rest stays with the object's own pose.
  const float scale = total > 1 ? 1 / total : 1.0f;
  const Vec3 inputPosition = object->position();
  const Quat inputRotation = object->rotation();

  // With a total of 0.5, half of the input stays in the mean; with 4 the scale is 0.25 and none
  // does.
  Vec3 position = inputPosition * (1 - total * scale);
  rigmath::RotationAverage rotation;
  rotation.add(inputRotation, 1 - total * scale);
  for (std::size_t i = 0; i < data.sourceObjects.size(); ++i) {
    const WeightedSource& s = data.sourceObjects[i];
    const Transform* src = s.object.get();
    float share = std::max(0.0f, s.weight) * scale;
    if (!src || share <= 0) continue;
    position += (src->position() + src->rotation() * offsets_[i].position) * share;
    rotation.add(src->rotation() * offsets_[i].rotation, share);
  }

  // A channel that is switched off isn't written, so it keeps its animated value.
  if (data.constrainPosition) object->setPosition(Vec3::lerp(inputPosition, position, w));
  if (data.constrainRotation) object->setRotation(Quat::slerp(inputRotation, rotation.result(inputRotation), w));
}

void MultiParentConstraint::drivenTransforms(std::vector<Transform*>& out) const {
  if (Transform* t = data.constrainedObject.get()) out.push_back(t);
}

}  // namespace openride::anim
