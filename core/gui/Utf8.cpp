/*
 * Converts between UTF-8 and code points and cuts text at code point borders. Decoding, counting,
 * trimming and taking a prefix all step through the same helper, so they agree on where a code
 * point ends, malformed bytes included.
 */
#include "core/gui/Utf8.h"

namespace openride::gui::utf8 {

namespace {
// Length of the sequence starting at i, and its code point; 1 and U+FFFD when malformed.
std::size_t next(const std::string& s, std::size_t i, char32_t& out) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  // The top bits of the lead byte give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
  // continuation byte matches no pattern and gives 0.
  std::size_t n = b0 < 0x80 ? 1 : (b0 >> 5) == 0x6 ? 2 : (b0 >> 4) == 0xE ? 3 : (b0 >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) {
    out = 0xFFFD;
    return 1;
  }
  if (n == 1) {
    out = b0;
    return 1;
  }
  // Drops the length bits: for E2 80 8B the mask is 0x0F, leaving 2, and two shifts by six bits
  // build 0x200B.
  char32_t cp = b0 & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    unsigned char b = byte(i + k);
    // Only the lead byte is consumed, so the byte that broke the sequence is read again as a
    // possible start.
    if ((b & 0xC0) != 0x80) {
      out = 0xFFFD;
      return 1;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  out = cp;
  return n;
}
}  // namespace

std::vector<char32_t> decode(const std::string& text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp;
    i += next(text, i, cp);
    out.push_back(cp);
  }
  return out;
}

std::string encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

std::size_t length(const std::string& text) { return decode(text).size(); }

void popBack(std::string& text) {
  if (text.empty()) return;
  std::size_t i = text.size() - 1;
  // Step back over continuation bytes, but never more than one sequence's worth.
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 && text.size() - i < 4) --i;
  char32_t cp;
  std::size_t n = next(text, i, cp);
  // With "a" and a stray 0x80, the walk back lands on "a", whose length 1 misses the end, so only
  // the stray byte goes.
  if (i + n != text.size()) i = text.size() - 1;  // the tail was malformed: drop one byte
  text.erase(i);
}

std::string prefix(const std::string& text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) {
    char32_t cp;
    i += next(text, i, cp);
  }
  return text.substr(0, i);
}

}  // namespace openride::gui::utf8
