#pragma once
// The console's page, style and script, built into the binary from
// services/console/ (see services/CMakeLists.txt), so the server needs no
// files beside it and the page fetches nothing from elsewhere.
#include <cstddef>
#include <string_view>

namespace openride::services {

struct ConsoleAsset {
  std::string_view name;  // file name under services/console/
  std::string_view bytes;
};

/// The asset named `name`, or nullptr.
const ConsoleAsset* findConsoleAsset(std::string_view name);

}  // namespace openride::services
