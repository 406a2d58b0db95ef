/*
 * Passes an address on to the system browser and turns a failed result into a logged warning.
 */
#include "game/ui/ExternalLink.h"

#include "core/input/Application.h"
#include "core/log/Log.h"

namespace openride::ui {

void openExternally(const std::string& address) {
  if (Result<Done> opened = input::Application::openInBrowser(address); !opened) log::warn(opened.message());
}

}  // namespace openride::ui
