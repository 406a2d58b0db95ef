/*
 * Plans a path through the NavigationService and walks it a step per frame. setDestination()
 * stores the goal and plan() turns it into corners_; onUpdate() then picks a speed from the
 * distance left, moves along the corners and turns the object. Path work happens on the surface,
 * so baseOffset is taken off the object's position before and added back after. While hasPath_ is
 * true, corners_ holds at least one corner, the path's end.
 */
#include "core/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"
#include "core/nav/NavigationService.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

namespace openride::nav {

namespace {

NavigationService* navigation() {
  return Engine::hasCurrent() ? Engine::current().service<NavigationService>() : nullptr;
}

// Corners closer than this (metres) count as reached.
constexpr float kCornerReached = 0.01f;

}  // namespace

Vec3 NavMeshAgent::surfacePosition() const { return transform().position() - Vec3{0, baseOffset, 0}; }

bool NavMeshAgent::setDestination(const Vec3& target) {
  destination_ = target;
  // Stays set even if planning fails now, so onUpdate() tries again each frame until a path is
  // found or resetPath() is called.
  wantsPath_ = true;
  return plan();
}

bool NavMeshAgent::plan() {
  NavigationService* service = navigation();
  if (!service) return false;
  std::vector<Vec3> path;
  if (!service->findPath(surfacePosition(), destination_, path) || path.empty()) {
    corners_.clear();
    hasPath_ = false;
    return false;
  }
  // The first corner is where the agent stands.
  corners_.assign(path.begin() + 1, path.end());
  // A path of one point means the agent is already there; keeping that point leaves corners_
  // non-empty.
  if (corners_.empty()) corners_.push_back(path.front());
  hasPath_ = true;
  return true;
}

float NavMeshAgent::remainingDistance() const {
  if (!hasPath_ || corners_.empty()) return 0;
  float total = Vec3::distance(surfacePosition(), corners_.front());
  for (std::size_t i = 1; i < corners_.size(); ++i) total += Vec3::distance(corners_[i - 1], corners_[i]);
  return total;
}

void NavMeshAgent::resetPath() {
  corners_.clear();
  hasPath_ = false;
  wantsPath_ = false;
}

void NavMeshAgent::warp(const Vec3& position) {
  resetPath();
  currentSpeed_ = 0;
  velocity_ = {};
  transform().setPosition(position + Vec3{0, baseOffset, 0});
}

void NavMeshAgent::onUpdate() {
  const float dt = Time::delta();
  if (wantsPath_ && !hasPath_) plan();
  const float remaining = remainingDistance();
  float desired = (hasPath_ && !stopped_) ? speed : 0;
  if (hasPath_ && remaining <= stoppingDistance) desired = 0;
  if (hasPath_ && autoBraking && acceleration > 0) {
    // The speed from which the agent can still stop at the end of the path.
    desired = std::min(desired, std::sqrt(2 * acceleration * std::max(0.0f, remaining - stoppingDistance)));
  }
  currentSpeed_ = math::moveTowards(currentSpeed_, desired, acceleration * dt);
  if (!hasPath_ || corners_.empty()) {
    velocity_ = {};
    currentSpeed_ = 0;
    return;
  }

  Vec3 at = surfacePosition();
  float travel = currentSpeed_ * dt;
  Vec3 heading{};
  // One frame may pass several corners: with 0.5 m to travel and a corner 0.2 m away, the agent
  // reaches it and goes 0.3 m towards the next. The last corner is never erased.
  while (travel > 0 && !corners_.empty()) {
    const Vec3 toCorner = corners_.front() - at;
    const float d = toCorner.length();
    // A corner at the agent's own position gives no direction, so the previous heading is kept.
    if (d > 1e-6f) heading = toCorner / d;
    if (d > travel) {
      at += heading * travel;
      travel = 0;
    } else {
      at = corners_.front();
      travel -= d;
      if (corners_.size() > 1) corners_.erase(corners_.begin());
      else break;
    }
  }
  // Ends the movement once the agent is at the last corner and slow enough to stop within one
  // frame's change of speed.
  if (corners_.size() == 1 && Vec3::distance(at, corners_.front()) <= kCornerReached &&
      currentSpeed_ <= acceleration * dt) {
    currentSpeed_ = 0;
  }
  velocity_ = heading * currentSpeed_;
  if (updatePosition) transform().setPosition(at + Vec3{0, baseOffset, 0});
  // The turn ignores the slope, so the object stays upright; a nearly vertical heading gives no
  // usable facing and is skipped.
  const Vec3 flat{heading.x, 0, heading.z};
  if (updateRotation && flat.sqrLength() > 1e-8f && currentSpeed_ > 0) {
    const Quat facing = Quat::lookRotation(flat.normalized());
    transform().setRotation(Quat::rotateTowards(transform().rotation(), facing, angularSpeed * dt));
  }
}

}  // namespace openride::nav
