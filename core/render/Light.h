#pragma once
// A light: the sun (directional, along its object's +z) or a lamp (point).
#include "core/math/Color.h"
#include "core/reflect/EnumNames.h"
#include "core/scene/Component.h"

namespace openride::render {

class Light : public Component {
 public:
  OPENRIDE_COMPONENT(Light)

  enum class Type { Directional, Point };
  enum class Shadows { None, Hard, Soft };

  Type type = Type::Directional;
  Color color = Color::white();
  float intensity = 1;
  /// Reach of a point light (metres); it fades to nothing there.
  float range = 10;
  Shadows shadows = Shadows::Soft;

  template <class F>
  void describe(F& f) {
    f("type", type);
    f("color", color);
    f("intensity", intensity);
    f("range", range);
    f("shadows", shadows);
  }

  void setShadows(Shadows s) { shadows = s; }
};

constexpr EnumNames<Light::Type, 2> describeEnum(Light::Type) {
  return {{{Light::Type::Directional, "directional"}, {Light::Type::Point, "point"}}};
}

constexpr EnumNames<Light::Shadows, 3> describeEnum(Light::Shadows) {
  return {{{Light::Shadows::None, "none"}, {Light::Shadows::Hard, "hard"}, {Light::Shadows::Soft, "soft"}}};
}

}  // namespace openride::render
