#pragma once
// Slides the minimap's picture under its frame so that the frame's centre
// stays on the local player's bike: the picture moves opposite to the bike.
#include <vector>

#include "core/gui/RectLayout.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::world {

class Minimap : public Component {
 public:
  OPENRIDE_COMPONENT(Minimap)

  /// The first two give the scale: x and y of the first over x and y of the second.
  std::vector<Vec3> ReferencePoints;
  /// The picture's anchored position while the bike stands at the world origin.
  Vec2 offset;
  /// World x and z to the picture's two axes; computed before the first frame.
  Vec2 ratio;
  /// The element that is moved.
  Ref<gui::RectLayout> player;

  /// The first minimap that starts.
  static Ref<Minimap> Instance;

  template <class F>
  void describe(F& f) {
    f("ReferencePoints", ReferencePoints);
    f("offset", offset);
    f("player", player);
  }

  void onStart() override;
  void onUpdate() override;

  /// The map offset of the world point (x, z) from the local bike; the bike's offset when there is none.
  Vec2 SetObject(float position_x, float position_y) const;
};

}  // namespace openride::world
