#pragma once
// The riding view: a chase camera that swings in behind its target, rises and
// falls with it, looks at a point above it, and is pulled in front of walls
// so the rider never disappears behind one.
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/Transform.h"

namespace openride::cameras {

class MotoPerfectMouseLook;

class MotoCamera : public Component {
 public:
  OPENRIDE_COMPONENT(MotoCamera)

  /// What the camera follows: the bike's set-up, the crash handlers and the camera switch set it.
  Ref<Transform> target;
  /// Kept for the scene files; the chase works the same either way.
  bool stuntCamera = false;
  /// Distance behind the target (m).
  float distance = 20;
  /// Height above the target (m).
  float height = 5;
  /// Rate of the height blend (per second of physics step).
  float heightDamping = 2;
  /// Height above the target of the point looked at (m).
  float lookAtHeight = 0;
  /// Smooth time of the swing behind the target (s).
  float rotationSnapTime = 0.3f;

  // Smoothing state, kept between frames.
  /// Offset of the look point from the target; (0, lookAtHeight, 0) after the first frame.
  Vec3 lookAtVector;
  /// Smoothed distance in use (m); starts at 0, so the camera pulls back over the first frames.
  float usedDistance = 0;
  float wantedRotationAngle = 0;  // target's heading this frame (degrees)
  float wantedHeight = 0;         // where the camera's height is heading (m)
  float currentRotationAngle = 0; // camera's heading (degrees)
  float currentHeight = 0;        // camera's height (m)
  Vec3 wantedPosition;            // where this frame put the camera, before any wall
  float yVelocity = 0;            // heading smoothing state (degrees/s)
  float zVelocity = 0;            // distance smoothing state (m/s)
  /// The look component on the same object; while it turns the view the heading holds.
  Ref<MotoPerfectMouseLook> perfectMouseLook;

  template <class F>
  void describe(F& f) {
    f("target", target);
    f("stuntCamera", stuntCamera);
    f("distance", distance);
    f("height", height);
    f("heightDamping", heightDamping);
    f("lookAtHeight", lookAtHeight);
    f("rotationSnapTime", rotationSnapTime);
    f("lookAtVector", lookAtVector);
    f("usedDistance", usedDistance);
  }

  void onStart() override;
  void onLateUpdate() override;

 private:
  void pullInFrontOfObstacles(const Transform& followed);
};

}  // namespace openride::cameras
