#pragma once
// Sets the sky of the scene it sits in, from scene values.
#include "core/math/Color.h"
#include "core/scene/Component.h"

namespace openride::render {

class Sky : public Component {
 public:
  OPENRIDE_COMPONENT(Sky)

  Color skyTint{0.32f, 0.52f, 0.85f, 1};
  Color horizonColor{0.78f, 0.84f, 0.92f, 1};
  Color groundColor{0.36f, 0.34f, 0.32f, 1};
  /// Turn of the sky about the up axis (degrees).
  float rotation = 0;
  /// Brightness multiplier.
  float exposure = 1;
  /// Light that fills shadows.
  Color ambient{0.35f, 0.38f, 0.45f, 1};

  template <class F>
  void describe(F& f) {
    f("skyTint", skyTint);
    f("horizonColor", horizonColor);
    f("groundColor", groundColor);
    f("rotation", rotation);
    f("exposure", exposure);
    f("ambient", ambient);
  }

  void onCreate() override;
  /// Makes this the scene's sky (a sky cycle switches between several).
  void apply() const;
};

}  // namespace openride::render
