#pragma once
// What a workshop controller keeps class-wide for the local player's bike:
// its camera pivot and orbit rig, their values as found at spawn, and whether
// that player is in the workshop. One record per world (see PerWorld.h); the
// workshop controller and its reduced twin on the camera keep one each.
#include "core/math/Vec3.h"
#include "core/render/FreeLookRig.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::workshop {

struct LocalWorkshop {
  /// The local bike's "pivo camera" child.
  Ref<SceneObject> pivoCamera;
  /// The orbit rig on the local bike's rig child.
  Ref<render::FreeLookRig> CMFreelook;
  /// Middle orbit radius and height (m) and the pivot's local position, as found at spawn.
  float realRadius = 0;
  float realHeight = 0;
  Vec3 realPivoPosition;
  /// The local player is in the workshop; the local controller rewrites it every frame.
  bool isOnOficina = false;

  /// Puts the middle orbit and the pivot back where they were at spawn.
  void resetCamera() const;
  /// Takes the pivot and rig of a freshly started local bike and remembers their values.
  void capture(SceneObject& bike);
};

/// Name of the bike's direct child that carries the orbit rig; scenes and templates use it too.
inline constexpr const char* kRigChildName = "Orbit Rig";
/// Name of the bike's direct child the orbit rig circles.
inline constexpr const char* kPivotChildName = "pivo camera";

}  // namespace openride::workshop
