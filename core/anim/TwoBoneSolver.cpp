#include "core/anim/TwoBoneSolver.h"

#include <algorithm>
#include <cmath>

#include "core/anim/RigMath.h"
#include "core/math/MathUtil.h"

namespace openride::anim {
namespace {

// Interior angle (radians) facing side `opposite` of a triangle with sides a, b and `opposite`.
float angleFacing(float opposite, float a, float b) {
  if (a <= 0 || b <= 0) return 0;
  // In double: near full stretch acos is steep, and float would cost the tip millimetres.
  double da = a, db = b, dc = opposite;
  double c = (da * da + db * db - dc * dc) / (2 * da * db);
  return static_cast<float>(std::acos(std::clamp(c, -1.0, 1.0)));
}

Vec3 anyPerpendicular(const Vec3& v) {
  Vec3 p = Vec3::cross(v, Vec3::right());
  if (p.sqrLength() < 1e-8f) p = Vec3::cross(v, Vec3::forward());
  return p.normalized();
}

// Turns the whole chain about the root joint.
void turnAtRoot(TwoBoneChain& c, const Quat& q) {
  c.midPosition = c.rootPosition + q * (c.midPosition - c.rootPosition);
  c.tipPosition = c.rootPosition + q * (c.tipPosition - c.rootPosition);
  c.rootRotation = (q * c.rootRotation).normalized();
  c.midRotation = (q * c.midRotation).normalized();
  c.tipRotation = (q * c.tipRotation).normalized();
}

// Bends the lower bone about the mid joint.
void turnAtMid(TwoBoneChain& c, const Quat& q) {
  c.tipPosition = c.midPosition + q * (c.tipPosition - c.midPosition);
  c.midRotation = (q * c.midRotation).normalized();
  c.tipRotation = (q * c.tipRotation).normalized();
}

}  // namespace

TwoBoneChain solveTwoBone(const TwoBoneChain& chain, const TwoBoneGoal& goal) {
  TwoBoneChain c = chain;
  const Vec3 target = Vec3::lerp(c.tipPosition, goal.targetPosition, goal.positionWeight);
  const Quat tipGoal = Quat::slerp(c.tipRotation, goal.targetRotation, goal.rotationWeight);
  const bool useHint = goal.hasHint && goal.hintWeight > 0;

  const Vec3 upper = c.midPosition - c.rootPosition;
  const Vec3 lower = c.tipPosition - c.midPosition;
  const float upperLength = upper.length();
  const float lowerLength = lower.length();
  const float reachNow = (c.tipPosition - c.rootPosition).length();
  const float reachWanted = (target - c.rootPosition).length();

  // Open or close the mid joint so the root-to-tip distance matches the target's.
  float angleNow = angleFacing(reachNow, upperLength, lowerLength);
  float angleWanted = angleFacing(reachWanted, upperLength, lowerLength);
  Vec3 bendAxis = Vec3::cross(upper, lower);
  if (bendAxis.sqrLength() < 1e-10f && useHint) bendAxis = Vec3::cross(goal.hintPosition - c.rootPosition, lower);
  if (bendAxis.sqrLength() < 1e-10f) bendAxis = Vec3::cross(upper, target - c.rootPosition);
  if (bendAxis.sqrLength() < 1e-10f) bendAxis = anyPerpendicular(upper);
  bendAxis = bendAxis.normalized();
  // A positive turn about upper x lower folds the joint further.
  turnAtMid(c, Quat::angleAxis((angleNow - angleWanted) * math::kRad2Deg, bendAxis));

  // Swing the whole chain so the tip lies on the line to the target.
  Vec3 toTip = c.tipPosition - c.rootPosition;
  Vec3 toTarget = target - c.rootPosition;
  if (toTip.sqrLength() > 1e-10f && toTarget.sqrLength() > 1e-10f)
    turnAtRoot(c, rigmath::rotationBetween(toTip, toTarget));

  // Twist about that line so the mid joint bends towards the hint.
  if (useHint) {
    Vec3 line = c.tipPosition - c.rootPosition;
    float lineSqr = line.sqrLength();
    if (lineSqr > 1e-10f) {
      Vec3 n = line / std::sqrt(lineSqr);
      Vec3 midOff = c.midPosition - c.rootPosition;
      Vec3 hintOff = goal.hintPosition - c.rootPosition;
      Vec3 midFlat = midOff - n * Vec3::dot(midOff, n);
      Vec3 hintFlat = hintOff - n * Vec3::dot(hintOff, n);
      float tiny = (upperLength + lowerLength) * 1e-3f;
      if (midFlat.sqrLength() > tiny * tiny && hintFlat.sqrLength() > 1e-10f) {
        float degrees = rigmath::signedAngleAbout(midFlat, hintFlat, n) * std::clamp(goal.hintWeight, 0.0f, 1.0f);
        turnAtRoot(c, Quat::angleAxis(degrees, n));
      }
    }
  }

  c.tipRotation = tipGoal;
  return c;
}

}  // namespace openride::anim
