#include "core/render/Camera.h"

#include "core/scene/Engine.h"

namespace openride::render {

Camera* Camera::main() {
  if (!Engine::hasCurrent()) return nullptr;
  Camera* best = nullptr;
  for (Camera* c : Engine::current().findAll<Camera>()) {
    if (!c->isLive()) continue;
    if (c->hasTag("MainCamera")) return c;
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

}  // namespace openride::render
