#pragma once
// A camera rig that circles a target on three stacked orbits (top, middle,
// bottom; each a height above the target and a radius around it) and looks
// at it. The horizontal axis value turns the rig about the target: it is
// added to the heading at the next late update and then used up, so a drag
// control sets it to the turn it wants for that step. The vertical axis
// (0 bottom, 0.5 middle, 1 top) blends between the orbits.
#include <array>

#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/Transform.h"

namespace openride::render {

struct RigOrbit {
  /// Height above the target (metres).
  float height = 2.5f;
  /// Distance from the target's vertical axis (metres).
  float radius = 3;
  template <class F>
  void describe(F& f) {
    f("height", height);
    f("radius", radius);
  }
};

class FreeLookRig : public Component {
 public:
  OPENRIDE_COMPONENT(FreeLookRig)

  /// Top, middle and bottom orbit.
  std::array<RigOrbit, 3> orbits{RigOrbit{4.5f, 1.75f}, RigOrbit{2.5f, 3}, RigOrbit{0.4f, 1.3f}};
  /// What the rig circles; without it the rig stays put.
  Ref<Transform> follow;
  /// What it looks at; the followed target when unset.
  Ref<Transform> lookAt;
  /// The transform moved (usually the camera's); this object's own when unset.
  Ref<Transform> moved;
  /// Degrees to turn at the next update (used up by it).
  float horizontalAxis = 0;
  /// 0 bottom, 0.5 middle, 1 top.
  float verticalAxis = 0.5f;
  /// Current turn about the target (degrees, world yaw of the offset).
  float heading = 0;

  template <class F>
  void describe(F& f) {
    f("orbits", orbits);
    f("follow", follow);
    f("lookAt", lookAt);
    f("moved", moved);
    f("verticalAxis", verticalAxis);
    f("heading", heading);
  }

  RigOrbit& topOrbit() { return orbits[0]; }
  RigOrbit& middleOrbit() { return orbits[1]; }
  RigOrbit& bottomOrbit() { return orbits[2]; }
  /// Height and radius at the current vertical axis.
  RigOrbit currentOrbit() const;
  /// Where the rig puts the camera for the current values (the target's position when unset).
  Vec3 cameraPosition() const;

  void onLateUpdate() override;
};

}  // namespace openride::render
