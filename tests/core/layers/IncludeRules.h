#pragma once
// The include directions of the architecture, as a table a test can check
// every source file against:
//   game/ sees core/; core/ sees core/ and the standard library;
//   a platform folder sees core/ and its one library; app/ wires them all;
//   each library is included only in its own platform folder.
#include <optional>
#include <string>
#include <vector>

namespace openride::layers {

/// One `#include` as written: the target and whether it was in <angle brackets>.
struct Include {
  std::string target;
  bool angled = false;
};

/// The include on a source line, if the line is one.
std::optional<Include> parseInclude(const std::string& line);

/// Why `file` (a path from the repository root) may not include `include`,
/// or nullopt when it may: "<who> may not include <what> (<rule>)".
std::optional<std::string> forbiddenBecause(const std::string& file, const Include& include);

/// Every forbidden include of a source file's text, as "file:line: <who> may not include <what> (<rule>)".
std::vector<std::string> checkSource(const std::string& file, const std::string& text);

}  // namespace openride::layers
