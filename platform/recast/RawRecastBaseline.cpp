/*
 * Bakes a mesh in the constructor and answers path queries on it, calling Recast and Detour
 * directly. Triangles pass through heightfield, compact heightfield, contours, polygon mesh and
 * detail mesh into Detour's tile data. What lasts beyond the constructor sits in Parts; its query
 * pointer stays null unless the whole chain succeeded, and the other methods rely on that.
 */
#include "platform/recast/RawRecastBaseline.h"

#include <cmath>

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include "platform/recast/RecastSetup.h"

namespace openride::recast {

// Owns the Detour objects. Both free functions accept null, so a bake that stopped halfway is
// cleaned up too; the query goes first because it refers to the mesh.
struct RawRecastBaseline::Parts {
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  int polygons = 0;
  float extents[3] = {2, 4, 2};
  ~Parts() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
};

RawRecastBaseline::RawRecastBaseline(const std::vector<float>& verts, const std::vector<int>& tris,
                                     const NavBuildSettings& s)
    : parts_(std::make_unique<Parts>()) {
  const int nverts = static_cast<int>(verts.size() / 3), ntris = static_cast<int>(tris.size() / 3);
  const rcConfig cfg = recastConfig(s, verts.data(), nverts);

  rcContext ctx(false);
  rcHeightfield* solid = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  std::vector<unsigned char> areas(static_cast<std::size_t>(ntris), 0);
  // `built` carries the outcome from stage to stage: once it is false, the later blocks are
  // skipped and control still reaches the frees at the end.
  bool built = rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
  if (built) {
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, tris.data(), ntris, areas.data());
    built = rcRasterizeTriangles(&ctx, verts.data(), nverts, tris.data(), areas.data(), ntris, *solid,
                                 cfg.walkableClimb);
  }
  if (built) {
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    built = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) &&
            rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) && rcBuildDistanceField(&ctx, *chf) &&
            rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea) &&
            rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
            rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
            rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
  }
  if (built) {
    // Detour's default filter passes a polygon only if it has at least one flag set, so polygons
    // left at 0 would never be found.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = 1;
    dtNavMeshCreateParams params = detourParams(*pmesh, *dmesh, s, cfg);
    unsigned char* data = nullptr;
    int size = 0;
    if (dtCreateNavMeshData(&params, &data, &size)) {
      parts_->mesh = dtAllocNavMesh();
      // With DT_TILE_FREE_DATA a successful init hands the data to the mesh, which frees it later.
      // After a failed init it still belongs to this code, hence the dtFree in the else branch.
      if (dtStatusSucceed(parts_->mesh->init(data, size, DT_TILE_FREE_DATA))) {
        parts_->query = dtAllocNavMeshQuery();
        if (dtStatusFailed(parts_->query->init(parts_->mesh, 2048))) {
          dtFreeNavMeshQuery(parts_->query);
          parts_->query = nullptr;
        }
        parts_->polygons = pmesh->npolys;
      } else {
        dtFree(data);
      }
    }
  }
  rcFreeHeightField(solid);
  rcFreeCompactHeightfield(chf);
  rcFreeContourSet(cset);
  rcFreePolyMesh(pmesh);
  rcFreePolyMeshDetail(dmesh);
  // Detour wants half extents in x, y, z order with y up, so the horizontal distance goes into
  // both 0 and 2.
  parts_->extents[0] = parts_->extents[2] = s.snapHorizontal;
  parts_->extents[1] = s.snapVertical;
}

RawRecastBaseline::~RawRecastBaseline() = default;

bool RawRecastBaseline::ok() const { return parts_->query != nullptr; }
int RawRecastBaseline::polygonCount() const { return parts_->polygons; }

// Snaps both ends to polygons, finds the polygon corridor between them and pulls it straight. The
// count includes both ends, so an unobstructed way between two separate points gives 2. Corridor
// and corners are each capped at 512.
int RawRecastBaseline::pathCorners(const float from[3], const float to[3]) {
  if (!parts_->query) return 0;
  dtQueryFilter filter;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  parts_->query->findNearestPoly(from, parts_->extents, &filter, &startRef, start);
  parts_->query->findNearestPoly(to, parts_->extents, &filter, &endRef, end);
  if (!startRef || !endRef) return 0;
  constexpr int kMax = 512;
  dtPolyRef path[kMax];
  int count = 0;
  parts_->query->findPath(startRef, endRef, start, end, &filter, path, &count, kMax);
  if (count == 0) return 0;
  float straight[kMax * 3];
  int corners = 0;
  parts_->query->findStraightPath(start, end, path, count, straight, nullptr, nullptr, &corners, kMax);
  return corners;
}

}  // namespace openride::recast
