#pragma once
// NavigationService on Recast and Detour: bakes one navigation mesh from the
// scene's static colliders, on the first query after installation or after
// the active scene changes (or when bake() is called), and answers path
// queries on it. A mesh baked before from the same triangles comes from the
// cache instead (memory, and the cache folder when given one).
//   auto navigation = recast::RecastNavigation::install(engine);
#include <memory>
#include <string>
#include <vector>

#include "core/nav/NavigationService.h"
#include "core/scene/Engine.h"
#include "core/time/Result.h"
#include "platform/recast/NavBuildSettings.h"
#include "platform/recast/NavMeshCache.h"

class dtNavMesh;
class dtNavMeshQuery;

namespace openride::recast {

class RecastNavigation final : public nav::NavigationService {
 public:
  /// `cacheFolder` keeps baked meshes across runs; empty keeps them for this run only.
  static std::unique_ptr<RecastNavigation> install(Engine& engine, NavBuildSettings settings = {},
                                                   std::string cacheFolder = {});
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
  /// The last bake was found in the cache rather than baked.
  bool cameFromCache() const { return fromCache_; }

  bool findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) override;
  bool samplePosition(const Vec3& point, float maxDistance, Vec3& onSurface) override;

 private:
  RecastNavigation(Engine& engine, NavBuildSettings settings, std::string cacheFolder);
  /// Bakes once per active scene; later calls give back that bake's outcome.
  Result<Done> ensureBaked();
  Result<Done> build();
  void release();
  /// Takes Detour's tile data (freed with the mesh) and opens the mesh and its queries.
  Result<Done> open(unsigned char* data, int size, int polygons);

  Engine& engine_;
  NavBuildSettings settings_;
  dtNavMesh* mesh_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  const Scene* bakedScene_ = nullptr;
  Result<Done> bakeOutcome_ = Result<Done>::success();
  int polygons_ = 0;
  NavMeshCache cache_;
  bool fromCache_ = false;
};

}  // namespace openride::recast
