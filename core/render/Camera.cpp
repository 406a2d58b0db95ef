/*
 * Chooses the camera to view the scene with and projects world points through a camera to screen
 * pixels.
 */
#include "core/render/Camera.h"

#include <cmath>

#include "core/scene/Engine.h"
#include "core/scene/Transform.h"

namespace openride::render {

Camera* Camera::main() {
  if (!Engine::hasCurrent()) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : Engine::current().findAll<Camera>()) {
    if (!c->isLive()) continue;
    if (c->hasTag("MainCamera")) return c;
    // The strict comparison keeps the first camera found when depths are equal.
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

std::optional<ScreenPoint> Camera::project(const Vec3& world, Vec2 screen) const {
  const Transform& t = transform();
  const Vec3 local = t.rotation().inverse() * (world - t.position());
  if (local.z < nearClip || screen.x <= 0 || screen.y <= 0) return std::nullopt;
  const float tanHalf = std::tan(fieldOfView * 0.5f * 0.017453292f);
  const float aspect = screen.x / screen.y;
  const float ndcX = local.x / (local.z * tanHalf * aspect);
  // With a 90 degree view tanHalf is 1, so a point 5 up and 10 ahead gives 0.5, which is pixel 750
  // of a 1000 pixel high screen, at 50 pixels per metre.
  const float ndcY = local.y / (local.z * tanHalf);
  return ScreenPoint{{(ndcX * 0.5f + 0.5f) * screen.x, (ndcY * 0.5f + 0.5f) * screen.y},
                     screen.y / (2 * local.z * tanHalf)};
}

}  // namespace openride::render
