/*
 * Each frame turns the label to the camera, measures its distance to camera and bike, and writes
 * the latter as text. Nothing is updated while the label, the bike or the main camera is absent.
 */
#include "game/world/DeliveryDistance.h"

#include <cmath>
#include <string>

#include "core/render/Camera.h"
#include "game/world/LocalRider.h"

namespace openride::world {

void DeliveryDistance::onCreate() { thisT = Ref<Transform>(&transform()); }

void DeliveryDistance::onUpdate() {
  Transform* label = thisT.get();
  Transform* rider = localBike();
  render::Camera* camera = render::Camera::main();
  if (!label || !rider || !camera) return;
  const Vec3 eye = camera->transform().position();
  label->lookAt(eye);
  distanceFromCamera = Vec3::distance(eye, label->position());
  distance = Vec3::distance(rider->position(), label->position());
  // Truncated, not rounded: 12.9 shows as "12 m".
  if (gui::Text* text = distanceText.get()) text->setText(std::to_string(static_cast<long>(std::trunc(distance))) + " m");
  // Scale grows in step with camera distance, 0.3 at 10 m and 0.6 at 20 m, which keeps the
  // apparent size constant.
  const float s = distanceFromCamera * 0.03f;
  label->setLocalScale(Vec3(s, s, s));
}

}  // namespace openride::world
