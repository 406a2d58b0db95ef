#pragma once

namespace openride::ui {

/// Registers the menus', options' and screen helpers' components.
void registerUiComponents();

}  // namespace openride::ui
