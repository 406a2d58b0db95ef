#pragma once
// Paths over the walkable surface of the scene, as the nav-mesh agents ask for
// them. A platform library implements it (platform/recast) and installs it
// with engine.setService<NavigationService>(...).
#include <vector>

#include "core/math/Vec3.h"

namespace openride::nav {

class NavigationService {
 public:
  virtual ~NavigationService() = default;

  /// Corners of the shortest walkable path from `from` towards `to`, both ends included.
  /// When `to` cannot be reached the path ends at the reachable point nearest to it.
  /// False when either end is off the walkable surface.
  virtual bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) = 0;
  /// The walkable point nearest to `point` within maxDistance metres.
  virtual bool samplePosition(const Vec3& point, float maxDistance, Vec3& onSurface) = 0;
};

}  // namespace openride::nav
