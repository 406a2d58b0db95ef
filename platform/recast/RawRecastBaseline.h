#pragma once
// The navigation benchmark's baseline: a mesh baked from a triangle soup and
// paths asked of it with Recast's and Detour's own calls, in the order their
// solo-mesh sample makes them, with nothing of our layer in between.
#include <memory>
#include <vector>

#include "platform/recast/NavBuildSettings.h"

namespace openride::recast {

class RawRecastBaseline {
 public:
  /// Bakes at once; `ok()` says whether every step succeeded.
  RawRecastBaseline(const std::vector<float>& vertices, const std::vector<int>& triangles,
                    const NavBuildSettings& settings = {});
  ~RawRecastBaseline();
  RawRecastBaseline(const RawRecastBaseline&) = delete;
  RawRecastBaseline& operator=(const RawRecastBaseline&) = delete;

  bool ok() const;
  int polygonCount() const;
  /// Nearest polygons of both ends, the polygon path and its corners; the corner count, 0 without a path.
  int pathCorners(const float from[3], const float to[3]);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace openride::recast
