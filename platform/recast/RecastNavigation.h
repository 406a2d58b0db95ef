#pragma once
// NavigationService on Recast and Detour: bakes one navigation mesh from the
// scene's static colliders, on the first query after installation or after
// the active scene changes (or when bake() is called), and answers path
// queries on it.
//   auto navigation = recast::RecastNavigation::install(engine);
#include <memory>
#include <string>
#include <vector>

#include "core/nav/NavigationService.h"
#include "core/scene/Engine.h"
#include "platform/recast/NavBuildSettings.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace openride::recast {

class RecastNavigation final : public nav::NavigationService {
 public:
  static std::unique_ptr<RecastNavigation> install(Engine& engine, NavBuildSettings settings = {});
  ~RecastNavigation() override;
  RecastNavigation(const RecastNavigation&) = delete;
  RecastNavigation& operator=(const RecastNavigation&) = delete;

  /// Bakes now from the scene's current static colliders; false (with a logged reason) on failure.
  bool bake();
  bool baked() const { return query_ != nullptr; }
  /// Count of walkable polygons in the mesh.
  int polygonCount() const { return polygons_; }

  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) override;
  bool samplePosition(const Vec3& point, float maxDistance, Vec3& onSurface) override;

 private:
  RecastNavigation(Engine& engine, NavBuildSettings settings);
  bool ensureBaked();
  void release();

  Engine& engine_;
  NavBuildSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  const Scene* bakedScene_ = nullptr;
  bool bakeFailed_ = false;
  int polygons_ = 0;
};

}  // namespace openride::recast
