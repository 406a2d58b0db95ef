#include "game/cameras/CameraRay.h"

#include "core/physics/Physics.h"

namespace openride::cameras {

std::optional<Vec3> castCameraRay(const Vec3& origin, const Vec3& direction, float length) {
  physics::RaycastHit hit;
  // The default layers: objects put on the ignore-raycast layer (the rider's
  // own bike, say) never pull the camera in.
  if (!physics::Physics::raycast(origin, direction, length, hit)) return std::nullopt;
  return hit.point;
}

}  // namespace openride::cameras
