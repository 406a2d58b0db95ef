#pragma once
// The operating-system side of the application: the system browser and the
// network. The platform installs an implementation as an engine service.
#include <string>

#include "core/time/Result.h"

namespace openride::input {

class SystemShell {
 public:
  virtual ~SystemShell() = default;
  /// Hands the address to the system's browser; an error when it could not be started.
  virtual Result<Done> openInBrowser(const std::string& address) = 0;
  /// True when some network interface other than loopback is up.
  virtual bool networkReachable() const = 0;
};

}  // namespace openride::input
