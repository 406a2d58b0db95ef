/*
 * Copies a sky component's values into the current draw settings at creation or on apply, so the
 * sky applied last replaces the values of an earlier one.
 */
#include "core/render/Sky.h"

#include "core/render/DrawSettings.h"

namespace openride::render {

void Sky::onCreate() { apply(); }

void Sky::apply() const {
  DrawSettings& s = DrawSettings::current();
  const MaterialPtr& m = s.skybox();
  m->setColorProperty("_SkyTint", skyTint);
  m->setColorProperty("_HorizonColor", horizonColor);
  m->setColorProperty("_GroundColor", groundColor);
  m->setFloatProperty("_Rotation", rotation);
  m->setFloatProperty("_Exposure", exposure);
  s.ambient = ambient;
}

}  // namespace openride::render
