/*
 * Registers the drawing component types, one call for each, and so has to run before a scene file
 * that uses them is loaded.
 */
#include "core/render/RenderComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "core/render/Camera.h"
#include "core/render/FreeLookRig.h"
#include "core/render/Light.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/Sky.h"

namespace openride::render {

void registerRenderComponents() {
  registerComponent<MeshRenderer>();
  registerComponent<Camera>();
  registerComponent<Light>();
  registerComponent<ParticleSystem>();
  registerComponent<Sky>();
  registerComponent<FreeLookRig>();
}

}  // namespace openride::render
