#pragma once
// Opening an address outside the game, for the buttons that link out.
#include <string>

namespace openride::ui {

/// Hands `address` to the system browser; a refusal or failure is logged.
void openExternally(const std::string& address);

}  // namespace openride::ui
