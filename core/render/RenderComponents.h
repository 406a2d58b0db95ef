#pragma once

namespace openride::render {

/// Makes the drawing component types (renderers, cameras, lights, particles, sky, rig) known to scene files.
void registerRenderComponents();

}  // namespace openride::render
