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
#include "core/time/Result.h"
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

  /// Bakes now from the scene's current static colliders. A scene with nothing to walk on
  /// is not a failure: it logs a warning, succeeds and leaves baked() false. The error is a
  /// Recast or Detour step that refused the geometry.
  Result<Done> bake();
  bool baked() const { return query_ != nullptr; }
  /// Count of walkable polygons in the mesh.
  int polygonCount() const { return polygons_; }

  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) override;
  bool samplePosition(const Vec3& point, float maxDistance, Vec3& onSurface) override;

 private:
  RecastNavigation(Engine& engine, NavBuildSettings settings);
  /// Bakes once per active scene; later calls give back that bake's outcome.
  Result<Done> ensureBaked();
  Result<Done> build();
  void release();

  Engine& engine_;
  NavBuildSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  const Scene* bakedScene_ = nullptr;
  Result<Done> bakeOutcome_ = Result<Done>::success();
  int polygons_ = 0;
};

}  // namespace openride::recast
