#pragma once
// Fixed-capacity UTF-8 texts for replicated names and chat lines. A text of
// N bytes of storage holds at most N - 3 bytes (the storage also carries the
// length and a terminator): 29 for the 32-byte name, 509 for the 512-byte chat
// line. A longer text is cut after the last whole character that fits, so a
// name never ends in half a letter.
#include <cstddef>
#include <string>
#include <string_view>

namespace openride::net {

/// Length of the longest prefix of `text` of at most `maxBytes` bytes that
/// does not split a UTF-8 character.
std::size_t utf8PrefixLength(std::string_view text, std::size_t maxBytes);
/// True when `text` is well-formed UTF-8 (no stray continuation, no truncated sequence).
bool isValidUtf8(std::string_view text);

template <std::size_t StorageBytes>
class FixedString {
 public:
  static constexpr std::size_t kStorageBytes = StorageBytes;
  static constexpr std::size_t kCapacity = StorageBytes - 3;

  FixedString() = default;
  FixedString(std::string_view text) : text_(text.substr(0, utf8PrefixLength(text, kCapacity))) {}
  FixedString(const char* text) : FixedString(std::string_view(text)) {}
  FixedString(const std::string& text) : FixedString(std::string_view(text)) {}

  const std::string& str() const { return text_; }
  std::size_t byteLength() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  bool operator==(const FixedString& o) const { return text_ == o.text_; }
  bool operator!=(const FixedString& o) const { return text_ != o.text_; }

 private:
  std::string text_;
};

using FixedString32 = FixedString<32>;
using FixedString512 = FixedString<512>;

}  // namespace openride::net
