#pragma once
// Every component type the game's scenes and templates name, registered in one
// list that the game, its tests and its benchmarks share, so a test world can
// load exactly what the game loads.

namespace openride {

/// Registers the engine's component types (physics, animation, drawing, sound,
/// interface, networking) and every game subsystem's. Registering twice is harmless.
void registerGameComponents();

}  // namespace openride
