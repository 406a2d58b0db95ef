/*
 * Checks that an engine is current before asking it for the layer.
 */
#include "core/ads/AdvertLayer.h"

#include "core/scene/Engine.h"

namespace openride::ads {

AdvertLayer* installedAdvertLayer() {
  return Engine::hasCurrent() ? Engine::current().service<AdvertLayer>() : nullptr;
}

}  // namespace openride::ads
