#pragma once
// A view of the scene from its object, looking along +z.
#include <optional>

#include "core/math/Color.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"

namespace openride::render {

/// A world point as a camera shows it: pixels from the screen's bottom-left
/// corner, and how many pixels a metre spans at that distance.
struct ScreenPoint {
  Vec2 position;
  float pixelsPerMetre = 0;
};

class Camera : public Component {
 public:
  OPENRIDE_COMPONENT(Camera)

  /// Vertical field of view (degrees).
  float fieldOfView = 60;
  /// Nearest and farthest distance drawn (metres).
  float nearClip = 0.3f;
  float farClip = 1000;
  /// Cameras draw in increasing depth; the deepest active one is drawn last, on top.
  float depth = 0;
  /// Colour the view is cleared to where the sky doesn't cover it.
  Color background{0.19f, 0.30f, 0.47f, 1};
  /// Draw the sky behind the scene.
  bool drawSky = true;

  template <class F>
  void describe(F& f) {
    f("fieldOfView", fieldOfView);
    f("nearClip", nearClip);
    f("farClip", farClip);
    f("depth", depth);
    f("background", background);
    f("drawSky", drawSky);
  }

  /// The camera tagged "MainCamera" that is active and enabled; without one,
  /// the active camera of the greatest depth; null when no camera is active.
  static Camera* main();
  void setFarClip(float metres) { farClip = metres; }
  /// Where `world` falls on a screen of `screen` pixels; nullopt when it is
  /// behind the camera or nearer than the near clip.
  std::optional<ScreenPoint> project(const Vec3& world, Vec2 screen) const;
};

}  // namespace openride::render
