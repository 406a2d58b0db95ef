#pragma once
// The few UTF-8 operations the interface needs. Malformed bytes decode as
// U+FFFD one byte at a time, so no input can stall or overrun a loop.
#include <cstdint>
#include <string>
#include <vector>

namespace openride::gui::utf8 {

/// The zero-width space the text inputs end their shown text with.
inline constexpr const char* kEndMarker = "\xE2\x80\x8B";

std::vector<char32_t> decode(const std::string& text);
std::string encode(char32_t codePoint);
/// Number of code points.
std::size_t length(const std::string& text);
/// Removes the last code point (nothing when empty).
void popBack(std::string& text);
/// The first `count` code points.
std::string prefix(const std::string& text, std::size_t count);

}  // namespace openride::gui::utf8
