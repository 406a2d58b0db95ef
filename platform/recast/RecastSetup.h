#pragma once
// Our build settings as Recast's configuration and Detour's creation
// parameters: one mapping, shared by the navigation service and the raw
// baseline it is measured against, so that both bake the same mesh.
#include <cmath>

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/recast/NavBuildSettings.h"

namespace openride::recast {

/// The voxel grid and agent limits over the bounds of `vertices` (x, y, z each).
inline rcConfig recastConfig(const NavBuildSettings& s, const float* vertices, int vertexCount) {
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.agentMaxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
  cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
  cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
  cfg.maxSimplificationError = s.edgeMaxError;
  cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
  cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
  cfg.maxVertsPerPoly = 6;
  cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
  cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
  rcCalcBounds(vertices, vertexCount, cfg.bmin, cfg.bmax);
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
  return cfg;
}

/// What Detour makes its mesh data from; points into `polys` and `detail`.
inline dtNavMeshCreateParams detourParams(const rcPolyMesh& polys, const rcPolyMeshDetail& detail,
                                          const NavBuildSettings& s, const rcConfig& cfg) {
  dtNavMeshCreateParams params{};
  params.verts = polys.verts;
  params.vertCount = polys.nverts;
  params.polys = polys.polys;
  params.polyAreas = polys.areas;
  params.polyFlags = polys.flags;
  params.polyCount = polys.npolys;
  params.nvp = polys.nvp;
  params.detailMeshes = detail.meshes;
  params.detailVerts = detail.verts;
  params.detailVertsCount = detail.nverts;
  params.detailTris = detail.tris;
  params.detailTriCount = detail.ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.agentMaxClimb;
  rcVcopy(params.bmin, polys.bmin);
  rcVcopy(params.bmax, polys.bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  return params;
}

}  // namespace openride::recast
