/*
 * Records the line on which each value of a JSON text begins, keyed by its pointer, in one
 * recursive pass. The scanner carries a position and a line counter through the text, and each
 * nested value extends its parent's pointer by a key or an index. It checks no syntax and relies
 * on the text having been parsed already. Lookups then need only the finished map, not the text.
 */
#include "app/JsonLineMap.h"

#include <cctype>
#include <vector>

namespace openride::app {

// One pass over the input, so the "~" written for a slash is not escaped again: "a/b~c" becomes
// "a~1b~0c".
std::string escapePointerToken(std::string_view key) {
  std::string out;
  for (char c : key) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

namespace {

// Walks a valid JSON text once, keeping the pointer of the value being read.
class Scanner {
 public:
  Scanner(std::string_view text, std::map<std::string, int>& lines) : text_(text), lines_(lines) {}

  void run() {
    skipSpace();
    value("");
  }

 private:
  void value(const std::string& pointer) {
    // Skipping space before recording gives the line of the value itself, even when it sits below
    // its key.
    skipSpace();
    // emplace keeps the first entry, so a duplicate key reports its first occurrence. The root is
    // recorded under the empty pointer.
    lines_.emplace(pointer, line_);
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (c == '{') object(pointer);
    else if (c == '[') array(pointer);
    else if (c == '"') string();
    else scalar();
  }

  void object(const std::string& pointer) {
    ++pos_;  // '{'
    skipSpace();
    while (pos_ < text_.size() && text_[pos_] != '}') {
      std::string key = string();
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ':') ++pos_;
      value(pointer + "/" + escapePointerToken(key));
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
      skipSpace();
    }
    ++pos_;  // '}'
  }

  void array(const std::string& pointer) {
    ++pos_;  // '['
    skipSpace();
    int index = 0;
    while (pos_ < text_.size() && text_[pos_] != ']') {
      value(pointer + "/" + std::to_string(index++));
      skipSpace();
      if (pos_ < text_.size() && text_[pos_] == ',') ++pos_;
      skipSpace();
    }
    ++pos_;  // ']'
  }

  // Returns the raw text between the quotes; keys with escapes are rare in
  // scenario files and only need to match what a pointer would spell, so
  // the common escapes are decoded and the rest kept as written.
  std::string string() {
    std::string out;
    ++pos_;  // opening quote
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      // An escape is consumed as a pair, so an escaped quote does not end the string.
      if (c == '\\' && pos_ < text_.size()) {
        char e = text_[pos_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case 'r': out += '\r'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'u': out += "\\u"; break;
          default: out += e;
        }
      } else {
        out += c;
      }
    }
    ++pos_;  // closing quote
    return out;
  }

  void scalar() {
    while (pos_ < text_.size()) {
      char c = text_[pos_];
      // Stops on the delimiter without consuming it, because the enclosing object or array looks
      // for it. The cast matters: isspace is undefined for negative char values.
      if (c == ',' || c == '}' || c == ']' || std::isspace(static_cast<unsigned char>(c))) break;
      ++pos_;
    }
  }

  void skipSpace() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) {
      // The only place the line counter moves. Valid JSON has no raw line breaks inside strings,
      // so none are missed.
      if (text_[pos_] == '\n') ++line_;
      ++pos_;
    }
  }

  std::string_view text_;
  std::map<std::string, int>& lines_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

JsonLineMap::JsonLineMap(std::string_view text) { Scanner(text, lines_).run(); }

int JsonLineMap::lineOf(const std::string& pointer) const {
  std::string p = pointer;
  // Drops one trailing token per turn: "/input/3/at", "/input/3", "/input", then the empty root
  // pointer, which the scan always records. Only a pointer that does not begin with "/" can run
  // out of slashes and get 1.
  for (;;) {
    auto it = lines_.find(p);
    if (it != lines_.end()) return it->second;
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return 1;
    p.resize(slash);
  }
}

int JsonLineMap::lineAtOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  // Counts line breaks strictly before the offset, so a break belongs to the line it ends. An
  // offset past the end gives the last line.
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

}  // namespace openride::app
