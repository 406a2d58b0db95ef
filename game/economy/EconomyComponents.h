#pragma once
// Registers the economy and garage component types for scene files and templates.

namespace openride {

void registerEconomyComponents();

}  // namespace openride
