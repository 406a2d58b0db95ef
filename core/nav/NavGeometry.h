#pragma once
// The world geometry navigation is baked from: every enabled static collider
// (no RigidBody on it or above it, not a trigger) as world-space triangles.
// Boxes and meshes count; spheres and capsules count as their bounding boxes.
#include <vector>

#include "core/math/Vec3.h"

namespace openride {
class Engine;
}

namespace openride::nav {

struct NavGeometry {
  std::vector<Vec3> vertices;
  /// Three vertex indices per triangle, wound so that walkable tops face up.
  std::vector<int> triangles;

  static NavGeometry collect(const Engine& engine);
};

}  // namespace openride::nav
