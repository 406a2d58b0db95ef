/*
 * Turns pointer movement into a rotation offset from a stored base orientation. Each late update
 * smooths the input, adds it to the running offset and rebuilds the local rotation from base and
 * offset, so rounding does not build up in the transform. MotoCamera reads `movement` to decide
 * whether to hold its heading.
 */
#include "game/cameras/MotoPerfectMouseLook.h"

#include "core/math/MathUtil.h"
#include "core/math/Quat.h"
#include "core/scene/Transform.h"
#include "game/cameras/LookInput.h"

namespace openride::cameras {

void MotoPerfectMouseLook::onStart() {
  Vec3 e = transform().localEuler();
  targetDirection = {e.x, e.y};
}

void MotoPerfectMouseLook::onLateUpdate() { look(readLookAxes()); }

void MotoPerfectMouseLook::look(Vec2 pointerDelta) {
  Transform& self = transform();
  Quat base = Quat::euler(targetDirection.x, targetDirection.y, 0);

  Vec2 m{pointerDelta.x * sensitivity.x * smoothing.x, pointerDelta.y * sensitivity.y * smoothing.y};
  // With sensitivity 2 and smoothing 3, a movement of 1 aims at 6 and a third is taken at once: 2
  // degrees now, then 1.33, 0.89 and so on.
  _smoothMouse.x = math::lerp(_smoothMouse.x, m.x, math::clamp01(1.0f / smoothing.x));
  _smoothMouse.y = math::lerp(_smoothMouse.y, m.y, math::clamp01(1.0f / smoothing.y));
  _mouseAbsolute += _smoothMouse;

  if (_smoothMouse.sqrLength() < 1e-10f && autoRotate) {
    Vec3 e = self.localEuler();
    targetDirection = {e.x, e.y};
    // The new base already contains the offset; keeping it would apply the turn twice.
    _mouseAbsolute = {};
    movement = false;
    return;
  }
  movement = true;
  if (clampInDegrees.x < 360) _mouseAbsolute.x = math::clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
  // A range of 180 allows 90 degrees either way.
  if (clampInDegrees.y < 360) _mouseAbsolute.y = math::clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

  // Pitch on top of the base, then yaw about the world's up seen from the camera.
  self.setLocalRotation(Quat::angleAxis(-_mouseAbsolute.y, base * Vec3::right()) * base);
  Vec3 upInCameraFrame = self.toLocalDirection(Vec3::up());
  self.setLocalRotation(self.localRotation() * Quat::angleAxis(_mouseAbsolute.x, upInCameraFrame));
}

}  // namespace openride::cameras
