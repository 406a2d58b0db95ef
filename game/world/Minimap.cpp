/*
 * Converts the local bike's world x and z into the picture's position each frame. onStart has to
 * derive the ratio first, and it disables the component when fewer than two reference points are
 * set. SetObject applies the same ratio to other world points, measured from the bike.
 */
#include "game/world/Minimap.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Transform.h"
#include "game/world/LocalRider.h"

namespace openride::world {

Ref<Minimap> Minimap::Instance;

void Minimap::onStart() {
  if (ReferencePoints.size() < 2) {
    log::error(object().name(), ": Minimap: `ReferencePoints` needs two points to give the map's scale");
    setEnabled(false);
    return;
  }
  const Vec3& p0 = ReferencePoints[0];
  const Vec3& p1 = ReferencePoints[1];
  // Both divisors must be non-zero. Points (100, 50) and (200, 100) give a ratio of 0.5 on each
  // axis.
  ratio = Vec2(p0.x / p1.x, p0.y / p1.y);
  if (!Instance.get()) Instance = Ref<Minimap>(this);
  input::Application::setTargetFrameRate(60);
}

void Minimap::onUpdate() {
  Transform* bike = localBike();
  gui::RectLayout* picture = player.get();
  if (!bike || !picture) return;
  const Vec3 at = bike->position();
  // With offset 0 and ratio 0.5, a bike at x = 40 puts the picture at -20.
  picture->anchoredPosition = Vec2(offset.x - at.x * ratio.x, offset.y - at.z * ratio.y);
}

Vec2 Minimap::SetObject(float position_x, float position_y) const {
  Transform* bike = localBike();
  const Vec3 at = bike ? bike->position() : Vec3{};
  return Vec2((position_x - at.x) * ratio.x, (position_y - at.z) * ratio.y);
}

}  // namespace openride::world
