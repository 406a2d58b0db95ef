#pragma once
// Registers the rider's component types for scene files and templates.

namespace openride::rider {

void registerRiderComponents();

}  // namespace openride::rider
