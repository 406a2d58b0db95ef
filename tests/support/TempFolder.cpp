/*
 * Creates a uniquely named folder with mkdtemp and deletes its whole tree on destruction.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <stdexcept>

namespace openride::test {

TempFolder::TempFolder(const std::string& label) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/openride-" + label + "-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace openride::test
