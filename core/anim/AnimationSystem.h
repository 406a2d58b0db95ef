#pragma once
// Puts animation into the frame: after updates and routines, every running
// Animator moves on and writes its bones, then every running Rig solves, in
// creation order, all before onLateUpdate sees the pose.
namespace openride {
class Engine;
}  // namespace openride

namespace openride::anim {

class AnimationSystem {
 public:
  /// Adds the animation stage to the engine; calling it again for the same engine does nothing.
  static void install(Engine& engine);
  static bool installed(const Engine& engine);
  /// One animation stage by hand (what the installed stage runs each frame).
  static void runStage(Engine& engine, float deltaSeconds);
};

}  // namespace openride::anim
