#pragma once
// The system shell of a desktop: the browser through xdg-open (started
// directly with the address as its one argument, never through a command
// interpreter) and reachability from the machine's network interfaces.
#include <string>

#include "core/input/SystemShell.h"

namespace openride {

class PosixShell : public input::SystemShell {
 public:
  /// `opener` is the program handed the address (found on PATH).
  explicit PosixShell(std::string opener = "xdg-open") : opener_(std::move(opener)) {}

  Result<Done> openInBrowser(const std::string& address) override;
  bool networkReachable() const override;

 private:
  std::string opener_;
};

}  // namespace openride
