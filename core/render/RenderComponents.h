#pragma once

namespace openride {

/// Makes the drawing component types (renderers, cameras, lights, particles, sky, rig) known to scene files.
void registerRenderComponents();

}  // namespace openride
