#pragma once
// Registers the controls' component types for scene files and templates.

namespace openride {

void registerControlsComponents();

}  // namespace openride
