#pragma once

namespace openride {

/// Makes the interface element types known to scene and template files.
void registerGuiComponents();

}  // namespace openride
