#pragma once
// Moves its object over the navigation mesh towards a destination, every
// frame: along the corners of the shortest path, speeding up and slowing down
// within its acceleration, turning to face where it goes. It follows the path
// itself, so it never cuts through the walls the path goes round.
#include <vector>

#include "core/math/Vec3.h"
#include "core/scene/Component.h"

namespace openride::nav {

class NavMeshAgent : public Component {
 public:
  OPENRIDE_COMPONENT(NavMeshAgent)

  /// Top speed along the path (m/s).
  float speed = 3.5f;
  /// Largest change of speed (m/s²).
  float acceleration = 8;
  /// Largest turn rate while facing the way it goes (degrees/s).
  float angularSpeed = 120;
  /// Distance from the destination at which it stops (metres).
  float stoppingDistance = 0;
  /// Slows down ahead of the destination so as to stop there instead of overshooting.
  bool autoBraking = true;
  /// Height of the object's origin above the walkable surface (metres).
  float baseOffset = 0;
  /// The agent moves its object's position and rotation (off: it only plans and reports).
  bool updatePosition = true;
  bool updateRotation = true;

  template <class F>
  void describe(F& f) {
    f("speed", speed);
    f("acceleration", acceleration);
    f("angularSpeed", angularSpeed);
    f("stoppingDistance", stoppingDistance);
    f("autoBraking", autoBraking);
    f("baseOffset", baseOffset);
    f("updatePosition", updatePosition);
    f("updateRotation", updateRotation);
  }

  /// Plans a path to the point; false when no walkable path starts here.
  bool setDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  /// Path length left to the end of the path (metres); 0 without a path.
  float remainingDistance() const;
  bool hasPath() const { return hasPath_; }
  /// Paths are planned at once, so never pending.
  bool pathPending() const { return false; }
  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped) { stopped_ = stopped; }
  /// Forgets the path; the agent slows to a stop.
  void resetPath();
  /// Current velocity along the path (m/s).
  Vec3 velocity() const { return velocity_; }
  /// Corners still ahead, the last being the path's end.
  const std::vector<Vec3>& pathCorners() const { return corners_; }
  /// Moves the agent to a point at once, dropping its path.
  void warp(const Vec3& position);

  void onUpdate() override;

 private:
  bool plan();
  Vec3 surfacePosition() const;

  Vec3 destination_{};
  std::vector<Vec3> corners_;  // corners ahead
  float currentSpeed_ = 0;
  Vec3 velocity_{};
  bool hasPath_ = false;
  bool wantsPath_ = false;
  bool stopped_ = false;
};

}  // namespace openride::nav
