#pragma once
// The root of an on-screen interface. Sizes below it are in canvas units,
// which a canvas scaled with the screen maps to pixels so that the layout
// made for the reference resolution fills any window the same way.
#include "core/math/Vec2.h"
#include "core/scene/Component.h"

namespace openride::gui {

class Canvas : public Component {
 public:
  OPENRIDE_COMPONENT(Canvas)

  /// The screen size the layout was made for (canvas units).
  Vec2 referenceResolution{800, 600};
  /// Scale with the screen (true) or one canvas unit per pixel (false).
  bool scaleWithScreen = true;
  /// 0 follows the width, 1 the height, between blends them (logarithmically).
  float heightWeight = 0.5f;
  /// Canvases with a larger order draw on top and take presses first.
  int sortOrder = 0;
  /// Drawn in the world: centred where the main camera sees the canvas's
  /// object, `referenceResolution` canvas units spanning
  /// `referenceResolution / unitsPerMetre` metres times the object's scale,
  /// so it shrinks with the distance like the world around it (a label over
  /// a marker, a name over a bike). Hidden behind the camera, and drawn under
  /// every screen canvas.
  bool worldSpace = false;
  float unitsPerMetre = 100;

  template <class F>
  void describe(F& f) {
    f("referenceResolution", referenceResolution);
    f("scaleWithScreen", scaleWithScreen);
    f("heightWeight", heightWeight);
    f("sortOrder", sortOrder);
    f("worldSpace", worldSpace);
    f("unitsPerMetre", unitsPerMetre);
  }

  /// Pixels per canvas unit on a screen of this size.
  float scaleFactor(Vec2 screenSize) const;
};

}  // namespace openride::gui
