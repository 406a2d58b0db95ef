/*
 * Serves path and nearest-point queries for the engine's active scene. Each query first makes sure
 * that the scene has been baked; the build collects the collider triangles, looks for their mesh
 * in the cache and otherwise runs Recast's stages, then opens the tile data in Detour. A non-null
 * query_ means that a mesh is ready. A build can succeed without one when nothing is walkable, so
 * the queries test both the outcome and the pointer.
 */
#include "platform/recast/RecastNavigation.h"

#include <cmath>
#include <cstring>
#include <memory>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "core/log/Log.h"
#include "core/nav/NavGeometry.h"
#include "platform/recast/RecastSetup.h"

namespace openride::recast {

namespace {

// The build writes this flag on walkable polygons and findPath filters by it, so both must use the
// same bit.
constexpr unsigned short kWalkableFlag = 1;
constexpr int kMaxPathPolygons = 512;

// One deleter with an overload for each Recast type, so that every early return in the build frees
// the intermediates made so far.
struct RecastFree {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RecastPtr = std::unique_ptr<T, RecastFree>;

template <class... Args>
Result<Done> navFailure(const Args&... args) {
  return Result<Done>::failure("nav", log::concat(args...));
}

}  // namespace

// The caller owns the service and the engine gets only a raw pointer. The destructor calls back
// into the engine, so the engine must outlive the returned object.
std::unique_ptr<RecastNavigation> RecastNavigation::install(Engine& engine, NavBuildSettings settings,
                                                           std::string cacheFolder) {
  auto nav = std::unique_ptr<RecastNavigation>(new RecastNavigation(engine, settings, std::move(cacheFolder)));
  engine.setService<nav::NavigationService>(nav.get());
  return nav;
}

RecastNavigation::RecastNavigation(Engine& engine, NavBuildSettings settings, std::string cacheFolder)
    : engine_(engine), settings_(settings), cache_(std::move(cacheFolder)) {}

RecastNavigation::~RecastNavigation() {
  // Unregisters only itself: if another service has been installed since, that one stays in place.
  if (engine_.service<nav::NavigationService>() == this) engine_.setService<nav::NavigationService>(nullptr);
  release();
}

// The query goes before the mesh it refers to. Nulling the pointers makes a repeated call harmless
// and turns baked() false. The record of which scene was baked is left alone.
void RecastNavigation::release() {
  dtFreeNavMeshQuery(query_);
  dtFreeNavMesh(mesh_);
  query_ = nullptr;
  mesh_ = nullptr;
  polygons_ = 0;
}

// Scenes are told apart by address. Colliders that change within the same scene therefore go
// unnoticed until bake() is called.
Result<Done> RecastNavigation::ensureBaked() {
  const Scene* scene = &engine_.activeScene();
  if (bakedScene_ == scene) return bakeOutcome_;
  // Once per scene: a query after a failed bake answers "no path" without re-baking or re-logging.
  Result<Done> outcome = bake();
  if (!outcome) log::error(outcome.message());
  return outcome;
}

// Storing the outcome here makes an explicit bake() count as the scene's bake, so the next query
// does not start another.
Result<Done> RecastNavigation::bake() {
  bakeOutcome_ = build();
  return bakeOutcome_;
}

Result<Done> RecastNavigation::build() {
  release();
  fromCache_ = false;
  // Set before anything can fail, so a failed build also counts as done for this scene. Set at the
  // end, it would let each query repeat the whole bake.
  bakedScene_ = &engine_.activeScene();
  const nav::NavGeometry geometry = nav::NavGeometry::collect(engine_);
  const int vertexCount = static_cast<int>(geometry.vertices.size());
  const int triangleCount = static_cast<int>(geometry.triangles.size() / 3);
  if (triangleCount == 0) {
    log::warn("navigation: the scene has no static colliders to walk on");
    return Result<Done>::success();
  }
  std::vector<float> verts;
  verts.reserve(geometry.vertices.size() * 3);
  for (const Vec3& v : geometry.vertices) verts.insert(verts.end(), {v.x, v.y, v.z});
  const NavBuildSettings& s = settings_;
  const std::uint64_t key = NavMeshCache::keyOf(verts, geometry.triangles, s);
  if (const NavMeshCache::Entry* kept = cache_.find(key)) {
    const int size = static_cast<int>(kept->meshData.size());
    // The mesh frees its tile with dtFree, so the memory has to come from dtAlloc. Detour also
    // writes into the tile, and working on a copy leaves the cached bytes as they were baked.
    auto* data = static_cast<unsigned char*>(dtAlloc(kept->meshData.size(), DT_ALLOC_PERM));
    if (!data) return navFailure("navigation: no memory for a ", size, " byte navigation mesh");
    std::memcpy(data, kept->meshData.data(), kept->meshData.size());
    if (Result<Done> opened = open(data, size, kept->polygons); !opened) return opened;
    fromCache_ = true;
    log::info("navigation: ", polygons_, " polygons from the cache (", triangleCount, " triangles)");
    return Result<Done>::success();
  }

  // Metres become cells here. With the default settings, 2 m of headroom at 0.2 m a cell is 10
  // cells, a 0.6 m step is 3, and a 0.5 m radius at 0.25 m is 2. Headroom and radius round up, the
  // step rounds down.
  const rcConfig cfg = recastConfig(s, verts.data(), vertexCount);

  rcContext ctx(false);
  RecastPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
    return navFailure("navigation: could not allocate a ", cfg.width, " x ", cfg.height, " cell heightfield");
  }
  // Area 0 is Recast's unwalkable area. Marking changes only triangles within the slope limit;
  // steeper ones keep 0 but are still rasterised, so they act as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount), 0);
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), vertexCount, geometry.triangles.data(),
                          triangleCount, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), vertexCount, geometry.triangles.data(), areas.data(), triangleCount,
                            *solid, cfg.walkableClimb)) {
    return navFailure("navigation: rasterising the world failed");
  }
  // This filter makes low obstacles such as kerbs walkable, while the next two take walkability
  // away at ledges and under low ceilings. Run last, it could bring back spans that they had
  // removed.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RecastPtr<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  RecastPtr<rcContourSet> contours(rcAllocContourSet());
  RecastPtr<rcPolyMesh> polys(rcAllocPolyMesh());
  RecastPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  // Each stage reads what the one before it made, so the order is fixed, and the short circuit
  // stops at the first failure.
  if (!compact || !contours || !polys || !detail ||
      !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *compact) ||
      !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *compact) || !rcBuildDistanceField(&ctx, *compact) ||
      !rcBuildRegions(&ctx, *compact, 0, cfg.minRegionArea, cfg.mergeRegionArea) ||
      !rcBuildContours(&ctx, *compact, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours) ||
      !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys) ||
      !rcBuildPolyMeshDetail(&ctx, *polys, *compact, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
    return navFailure("navigation: building the walkable polygons failed");
  }
  // Handled before Detour, which refuses a mesh without polygons: an unwalkable scene is thus a
  // success with no mesh. Nothing is stored, so loading such a scene again repeats the bake.
  if (polys->npolys == 0) {
    log::warn("navigation: nothing in the scene is walkable for a ", s.agentRadius, " m agent");
    return Result<Done>::success();
  }
  for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams params = detourParams(*polys, *detail, s, cfg);
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&params, &data, &size)) {
    return navFailure("navigation: Detour refused the polygon mesh (", polys->npolys, " polygons)");
  }
  // Kept before Detour opens it: opening writes the tile's links into the data.
  cache_.store(key, {std::vector<unsigned char>(data, data + size), polys->npolys});
  if (Result<Done> opened = open(data, size, polys->npolys); !opened) return opened;
  log::info("navigation: baked ", polygons_, " polygons from ", triangleCount, " triangles");
  return Result<Done>::success();
}

// Takes over `data` whatever the outcome, so callers must not free it afterwards. Expects
// release() to have run, because it overwrites both pointers.
Result<Done> RecastNavigation::open(unsigned char* data, int size, int polygons) {
  mesh_ = dtAllocNavMesh();
  if (!mesh_ || dtStatusFailed(mesh_->init(data, size, DT_TILE_FREE_DATA))) {
    dtFree(data);  // a mesh that refused the tile did not take it
    release();
    return navFailure("navigation: could not load the navigation mesh");
  }
  query_ = dtAllocNavMeshQuery();
  // The mesh already owns the tile here, so release() frees it along with the mesh; a separate
  // dtFree would free it twice. 2048 is the limit on search nodes.
  if (!query_ || dtStatusFailed(query_->init(mesh_, 2048))) {
    release();
    return navFailure("navigation: could not start path queries");
  }
  polygons_ = polygons;
  return Result<Done>::success();
}

bool RecastNavigation::samplePosition(const Vec3& point, float maxDistance, Vec3& onSurface) {
  if (!ensureBaked() || !query_) return false;
  dtQueryFilter filter;
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  const float p[3] = {point.x, point.y, point.z};
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query_->findNearestPoly(p, extents, &filter, &ref, nearest)) || !ref) return false;
  onSurface = {nearest[0], nearest[1], nearest[2]};
  // The search area is a box, which reaches further than maxDistance at its corners: with a limit
  // of 2, a point 1.5 away in both x and z is inside the box but 2.12 away, and is refused.
  // `onSurface` has been written by then, so it means something only when the result is true.
  return Vec3::distance(onSurface, point) <= maxDistance;
}

// Snaps both ends to the mesh, finds the polygon corridor between them and reduces it to corner
// points. `corners` is cleared first and filled last, so it is empty whenever the result is false.
bool RecastNavigation::findPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) {
  corners.clear();
  if (!ensureBaked() || !query_) return false;
  dtQueryFilter filter;
  filter.setIncludeFlags(kWalkableFlag);
  const float extents[3] = {settings_.snapHorizontal, settings_.snapVertical, settings_.snapHorizontal};
  const float start[3] = {from.x, from.y, from.z};
  const float goal[3] = {to.x, to.y, to.z};
  dtPolyRef startRef = 0, endRef = 0;
  float startPoint[3], endPoint[3];
  // Only the goal gets a wider search below; a start outside the snap distances gives no path.
  if (dtStatusFailed(query_->findNearestPoly(start, extents, &filter, &startRef, startPoint)) || !startRef)
    return false;
  if (dtStatusFailed(query_->findNearestPoly(goal, extents, &filter, &endRef, endPoint)) || !endRef) {
    // The goal is off the mesh: head for the walkable point nearest to it, searching wider.
    const float wide[3] = {50, 50, 50};
    if (dtStatusFailed(query_->findNearestPoly(goal, wide, &filter, &endRef, endPoint)) || !endRef) return false;
  }
  dtPolyRef path[kMaxPathPolygons];
  int count = 0;
  if (dtStatusFailed(query_->findPath(startRef, endRef, startPoint, endPoint, &filter, path, &count, kMaxPathPolygons)) ||
      count == 0)
    return false;
  // The corridor stops short when the goal cannot be reached or the search or buffer limit is hit.
  // The end then moves to the nearest point on the last polygon reached, and the partial path
  // still returns true; a caller who must arrive has to compare the last corner with the goal.
  if (path[count - 1] != endRef) query_->closestPointOnPoly(path[count - 1], endPoint, endPoint, nullptr);
  float straight[kMaxPathPolygons * 3];
  unsigned char flags[kMaxPathPolygons];
  dtPolyRef refs[kMaxPathPolygons];
  int cornerCount = 0;
  if (dtStatusFailed(query_->findStraightPath(startPoint, endPoint, path, count, straight, flags, refs, &cornerCount,
                                              kMaxPathPolygons)))
    return false;
  corners.reserve(static_cast<std::size_t>(cornerCount));
  // Three floats per corner: corner 2 starts at index 6.
  for (int i = 0; i < cornerCount; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return !corners.empty();
}

}  // namespace openride::recast
