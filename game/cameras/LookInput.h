#pragma once
// The platform readings the camera components need, in one place.
#include <optional>

#include "core/math/Vec2.h"

namespace openride::cameras {

/// This frame's unsmoothed "Mouse X" and "Mouse Y" axes: the mouse dragged with its button
/// held over no interface element; zero otherwise and without an input device.
Vec2 readLookAxes();
/// Horizontal position (pixels) of the first touch, or nothing when no finger is down.
std::optional<float> firstTouchX();
/// Screen width in pixels (0 when unknown).
int screenWidth();

}  // namespace openride::cameras
