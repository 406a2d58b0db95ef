#include "game/cameras/MotoCamera.h"

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"
#include "core/math/SmoothDamp.h"
#include "core/time/Time.h"
#include "game/cameras/CameraRay.h"
#include "game/cameras/MotoPerfectMouseLook.h"

namespace openride::cameras {

void MotoCamera::onStart() { perfectMouseLook = component<MotoPerfectMouseLook>(); }

void MotoCamera::onLateUpdate() {
  Transform* followed = target.get();
  if (!followed) return;
  Transform& self = transform();
  const float dt = Time::delta();

  wantedHeight = followed->position().y + height;
  currentHeight = self.position().y;
  wantedRotationAngle = followed->toEuler().y;
  currentRotationAngle = self.toEuler().y;

  // While the player drags the view, the camera keeps the heading they chose.
  MotoPerfectMouseLook* look = perfectMouseLook.get();
  if (!(look && look->movement)) {
    currentRotationAngle =
        math::smoothDampAngle(currentRotationAngle, wantedRotationAngle, yVelocity, rotationSnapTime, dt);
  }
  // The height blend is tuned per physics step, whatever the frame rate.
  currentHeight += (wantedHeight - currentHeight) * math::clamp01(heightDamping * Time::physicsStep());

  wantedPosition = followed->position();
  wantedPosition.y = currentHeight;
  usedDistance = math::smoothDampAngle(usedDistance, distance, zVelocity, 0.1f, dt);
  wantedPosition += Quat::euler(0, currentRotationAngle, 0) * Vec3(0, 0, -usedDistance);
  self.setPosition(wantedPosition);

  self.lookAt(followed->position() + lookAtVector);
  lookAtVector = Vec3(0, lookAtHeight, 0);

  pullInFrontOfObstacles(*followed);
}

void MotoCamera::pullInFrontOfObstacles(const Transform& followed) {
  Transform& self = transform();
  Vec3 start = followed.position() + lookAtVector;
  Vec3 toCamera = self.position() - start;
  // Closer than this the direction is noise; the ray then has nowhere to go.
  Vec3 direction = toCamera.length() < 0.00001f ? Vec3::zero() : toCamera.normalized();
  if (direction == Vec3::zero()) return;
  if (auto hit = castCameraRay(start, direction, 0.99f * distance)) {
    // 2 m short of the obstacle, on the line from the look point.
    self.setPosition(*hit - direction * 2.0f);
  }
}

}  // namespace openride::cameras
