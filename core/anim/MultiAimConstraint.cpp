/*
 * Rotates an object so that a chosen axis points along the weighted mean direction to its sources.
 * solve() reads the current world pose, has aimed() build the turn and twist, then applies the
 * offset and blends from the input by weight. A maintained offset is captured once, on the first
 * solve that finds a usable direction.
 */
#include "core/anim/MultiAimConstraint.h"

#include <algorithm>

#include "core/anim/RigMath.h"
#include "core/math/MathUtil.h"

namespace openride::anim {

Vec3 rigAxisVector(RigAxis axis) {
  switch (axis) {
    case RigAxis::X: return Vec3::right();
    case RigAxis::NegativeX: return Vec3::left();
    case RigAxis::Y: return Vec3::up();
    case RigAxis::NegativeY: return Vec3::down();
    case RigAxis::Z: return Vec3::forward();
    case RigAxis::NegativeZ: return Vec3::back();
  }
  return Vec3::forward();
}

Quat MultiAimConstraint::aimed(const Quat& rotation, const Vec3& direction) const {
  Vec3 aimNow = rotation * rigAxisVector(data.aimAxis);
  Quat turn = rigmath::rotationBetween(aimNow, direction);
  float degrees;
  Vec3 axis;
  turn.toAngleAxis(degrees, axis);
  float limit = math::clamp(data.maxTurn, 0.0f, 180.0f);
  // With maxTurn 70, a target 120 degrees away gets a turn of 70 about the same axis.
  if (degrees > limit) turn = Quat::angleAxis(limit, axis);
  Quat result = (turn * rotation).normalized();

  Vec3 up;
  switch (data.worldUpType) {
    case AimUp::None: return result;
    case AimUp::SceneUp: up = Vec3::up(); break;
    case AimUp::Vector: up = data.worldUpVector; break;
    case AimUp::ObjectUp: {
      const Transform* o = data.worldUpObject.get();
      up = o ? o->rotation() * data.worldUpVector : Vec3::up();
      break;
    }
  }
  // Twist about the aim axis until the up axis lies in the plane of aim and up.
  Vec3 aim = result * rigAxisVector(data.aimAxis);
  Vec3 upNow = Vec3::projectOnPlane(result * rigAxisVector(data.upAxis), aim);
  Vec3 upWanted = Vec3::projectOnPlane(up, aim);
  // An axis almost parallel to the aim leaves next to nothing in the plane, so no twist angle can
  // be measured and the aim alone is kept.
  if (upNow.sqrLength() < 1e-8f || upWanted.sqrLength() < 1e-8f) return result;
  return (Quat::angleAxis(rigmath::signedAngleAbout(upNow, upWanted, aim), aim) * result).normalized();
}

void MultiAimConstraint::solve(float rigWeight) {
  Transform* object = data.constrainedObject.get();
  if (!object) return;
  const Vec3 position = object->position();
  const Quat input = object->rotation();

  float total = 0;
  for (const WeightedSource& s : data.sourceObjects) {
    if (s.object) total += std::max(0.0f, s.weight);
  }
  // Weights 3 and 1 become shares 0.75 and 0.25. A total below 1 isn't scaled up; it weakens the
  // final blend instead.
  const float scale = total > 1 ? 1 / total : 1.0f;
  Vec3 direction;
  for (const WeightedSource& s : data.sourceObjects) {
    const Transform* src = s.object.get();
    float share = std::max(0.0f, s.weight) * scale;
    // Normalised so that a distant source pulls no harder than a near one.
    if (src && share > 0) direction += (src->position() - position).normalized() * share;
  }
  if (direction.sqrLength() < 1e-10f) return;  // no source, or sources that cancel out

  Quat result = aimed(input, direction);
  // Comes before the weight check, so a constraint starting at weight 0 still remembers the pose
  // it first found. Multiplying the aimed rotation by this offset gives back the input.
  if (!offsetTaken_) {
    offsetTaken_ = true;
    // Taken from the pose as first found, so maintaining it leaves that pose as it is.
    offset_ = data.maintainOffset ? (result.inverse() * input).normalized() : Quat::identity();
  }
  result = (result * (data.maintainOffset ? offset_ : Quat::euler(data.offset))).normalized();

  float w = effectiveWeight(rigWeight) * std::min(total, 1.0f);
  if (w <= 0) return;
  object->setRotation(Quat::slerp(input, result, w));
}

void MultiAimConstraint::drivenTransforms(std::vector<Transform*>& out) const {
  if (Transform* t = data.constrainedObject.get()) out.push_back(t);
}

}  // namespace openride::anim
