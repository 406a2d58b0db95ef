#include "core/render/DrawSettings.h"

#include "core/math/MathUtil.h"
#include "core/scene/Engine.h"

namespace openride::render {

DrawSettings::DrawSettings() : sky_(std::make_shared<Material>("Sky")) {
  sky_->setColorProperty("_SkyTint", Color{0.32f, 0.52f, 0.85f, 1});
  sky_->setColorProperty("_HorizonColor", Color{0.78f, 0.84f, 0.92f, 1});
  sky_->setColorProperty("_GroundColor", Color{0.36f, 0.34f, 0.32f, 1});
  sky_->setFloatProperty("_Rotation", 0);
  sky_->setFloatProperty("_Exposure", 1);
  // The game's three levels, best first: the options menu's "high", "medium"
  // and "low" buttons pick them by index. The cheapest draws no shadow map and
  // fewer pixels.
  levels_ = {
      {"High", true, 2048, 120, 1},
      {"Medium", true, 1024, 60, 1},
      {"Low", false, 512, 30, 0.75f},
  };
  level_ = 0;
}

DrawSettings& DrawSettings::current() {
  if (Engine::hasCurrent()) {
    if (DrawSettings* s = Engine::current().service<DrawSettings>()) return *s;
  }
  static DrawSettings fallback;
  return fallback;
}

void DrawSettings::setQualityLevels(std::vector<QualityLevel> levels) {
  if (levels.empty()) return;  // an empty list would leave nothing to draw with
  levels_ = std::move(levels);
  setQualityLevel(level_);
}

void DrawSettings::setQualityLevel(int index) {
  level_ = math::clamp(index, 0, static_cast<int>(levels_.size()) - 1);
}

std::vector<std::string> QualitySettings::names() {
  std::vector<std::string> out;
  for (const QualityLevel& l : DrawSettings::current().qualityLevels()) out.push_back(l.name);
  return out;
}

}  // namespace openride::render
