#pragma once
// Scene-wide drawing settings: the sky material, the ambient light and the
// quality levels. The platform installs one as an engine service; game code
// reaches it through DrawSettings::current() and QualitySettings.
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "core/render/Material.h"

namespace openride::render {

/// One entry of the quality list.
struct QualityLevel {
  std::string name;
  /// Whether lights cast shadows at all.
  bool shadows = true;
  /// Side of the shadow map (texels).
  int shadowResolution = 2048;
  /// Distance from the camera shadows are drawn to (metres).
  float shadowDistance = 80;
  /// Fraction of the window's resolution the scene is drawn at.
  float resolutionScale = 1;
};

class DrawSettings {
 public:
  DrawSettings();

  /// The installed settings of the current engine, or a process-wide default when none is installed.
  static DrawSettings& current();

  /// The sky: "_SkyTint", "_HorizonColor", "_GroundColor" colours, "_Rotation" (degrees about y), "_Exposure".
  const MaterialPtr& skybox() const { return sky_; }
  void setSkybox(MaterialPtr m) { sky_ = m ? std::move(m) : sky_; }
  Color ambient{0.35f, 0.38f, 0.45f, 1};

  const std::vector<QualityLevel>& qualityLevels() const { return levels_; }
  void setQualityLevels(std::vector<QualityLevel> levels);
  int qualityLevel() const { return level_; }
  /// Clamped to the list.
  void setQualityLevel(int index);
  const QualityLevel& quality() const { return levels_[static_cast<std::size_t>(level_)]; }

 private:
  MaterialPtr sky_;
  std::vector<QualityLevel> levels_;
  int level_ = 0;
};

/// The quality list as game code sees it.
class QualitySettings {
 public:
  static void setLevel(int index) { DrawSettings::current().setQualityLevel(index); }
  static int level() { return DrawSettings::current().qualityLevel(); }
  static std::vector<std::string> names();
};

}  // namespace openride::render
