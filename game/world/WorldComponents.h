#pragma once
// Puts the world's components (deliveries, police, minimap, sky cycle, spinners)
// in the registry, so scene files and templates can name them.

namespace openride::world {

void registerWorldComponents();

}  // namespace openride::world
