#pragma once
// The one ray the chase camera casts, kept apart so the camera reads as the
// chase rule and this file as the physics query it needs.
#include <optional>

#include "core/math/Vec3.h"

namespace openride::cameras {

/// Where a ray from `origin` along unit `direction` first meets a collider
/// within `length` metres, or nothing.
std::optional<Vec3> castCameraRay(const Vec3& origin, const Vec3& direction, float length);

}  // namespace openride::cameras
