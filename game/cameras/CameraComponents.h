#pragma once
// Registers the cameras' component types for scene files and templates.

namespace openride {

void registerCameraComponents();

}  // namespace openride
