#pragma once
// How the navigation mesh is baked from the world's triangles.
namespace openride::recast {

struct NavBuildSettings {
  /// Horizontal size of the voxels the world is sampled with (metres).
  float cellSize = 0.25f;
  /// Vertical size of the voxels (metres).
  float cellHeight = 0.2f;
  /// Clearance the agents need overhead (metres).
  float agentHeight = 2.0f;
  /// Agents' radius: the mesh keeps this far from walls (metres).
  float agentRadius = 0.5f;
  /// Highest step an agent walks up (metres).
  float agentMaxClimb = 0.6f;
  /// Steepest walkable slope (degrees).
  float agentMaxSlope = 45;
  /// Islands smaller than this side length are dropped (cells).
  int regionMinSize = 8;
  /// Regions smaller than this side length merge into neighbours (cells).
  int regionMergeSize = 20;
  /// Longest polygon edge along walls (metres).
  float edgeMaxLength = 12;
  /// How far a simplified wall edge may stray from the voxels (cells).
  float edgeMaxError = 1.3f;
  /// Height detail: sample spacing (cells) and allowed error (cell heights).
  float detailSampleDistance = 6;
  float detailSampleMaxError = 1;
  /// How far from the mesh a path's ends may lie and still snap onto it (metres, horizontal and vertical).
  float snapHorizontal = 2;
  float snapVertical = 4;

  /// What the game bakes its riding maps with: cars on streets need no finer
  /// voxels than 0.4 m, which bake a city in about a third of the time.
  static NavBuildSettings streets() {
    NavBuildSettings s;
    s.cellSize = 0.4f;
    return s;
  }
};

}  // namespace openride::recast
