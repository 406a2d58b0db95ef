#pragma once

namespace openride::gui {

/// Makes the interface element types known to scene and template files.
void registerGuiComponents();

}  // namespace openride::gui
