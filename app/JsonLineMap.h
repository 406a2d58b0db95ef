#pragma once
// Where each value of a JSON text starts, by JSON pointer ("/input/3/at"), so
// that a message about a value the parser accepted can still name its line.
#include <map>
#include <string>
#include <string_view>

namespace openride::app {

class JsonLineMap {
 public:
  /// Scans `text`, which must already be valid JSON.
  explicit JsonLineMap(std::string_view text);
  /// Line (from 1) where the value at `pointer` starts; for a pointer the text
  /// lacks, the line of its nearest ancestor that exists (1 for the root).
  int lineOf(const std::string& pointer) const;
  /// Line (from 1) of a byte offset into the text.
  static int lineAtOffset(std::string_view text, std::size_t offset);

 private:
  std::map<std::string, int> lines_;
};

/// A key escaped for use inside a JSON pointer ("~" and "/").
std::string escapePointerToken(std::string_view key);

}  // namespace openride::app
