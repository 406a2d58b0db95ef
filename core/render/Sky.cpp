#include "core/render/Sky.h"

#include "core/render/RenderSettings.h"

namespace openride {

void Sky::onCreate() {
  RenderSettings& s = RenderSettings::current();
  const MaterialPtr& m = s.skybox();
  m->setColor("_SkyTint", skyTint);
  m->setColor("_HorizonColor", horizonColor);
  m->setColor("_GroundColor", groundColor);
  m->setFloat("_Rotation", rotation);
  m->setFloat("_Exposure", exposure);
  s.ambient = ambient;
}

}  // namespace openride
