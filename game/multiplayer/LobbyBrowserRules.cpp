/*
 * Judges room names by their UTF-16 units and room versions as whole numbers, keeping no state
 * between calls.
 */
#include "game/multiplayer/LobbyBrowserRules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

namespace openride::multiplayer {

namespace {

std::vector<std::uint16_t> utf16Units(const std::string& utf8) {
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    std::uint32_t cp = b;
    int extra = 0;
    if (b >= 0xF0) { cp = b & 0x07; extra = 3; }
    else if (b >= 0xE0) { cp = b & 0x0F; extra = 2; }
    else if (b >= 0xC0) { cp = b & 0x1F; extra = 1; }
    ++i;
    for (int k = 0; k < extra && i < utf8.size(); ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    // A character above 0xFFFF takes two units and so counts twice towards the name's length:
    // U+1F600 becomes 0xD83D and 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<std::uint16_t>(cp));
    }
  }
  return out;
}

std::optional<long long> dottedNumber(std::string v) {
  v.erase(std::remove(v.begin(), v.end(), '.'), v.end());
  // Eighteen digits fit a long long, so stoll below cannot overflow. The empty test is needed
  // because all_of accepts an empty text.
  if (v.empty() || v.size() > 18 || !std::all_of(v.begin(), v.end(), [](unsigned char c) { return std::isdigit(c); }))
    return std::nullopt;
  return std::stoll(v);
}

std::string lower(std::string v) {
  for (char& c : v) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return v;
}

}  // namespace

bool roomNameAccepted(const std::string& utf8Name) {
  const std::vector<std::uint16_t> units = utf16Units(utf8Name);
  // The end marker is one unit, so a name that carries it has 1 to 11 units of its own.
  if (units.size() < 2 || units.size() > 12) return false;
  for (std::uint16_t unit : units) {
    // Only the low byte is looked at, as the rule always has been.
    const int low = unit & 0xFF;
    // The end marker U+200B has the low byte 0x0B, which is 11, so the check stops there. Other
    // characters are also judged by that byte: U+0141 passes as 0x41, the letter 'A'.
    if (low == 11) break;
    if (low < 48 || low > 122) return false;
  }
  return true;
}

bool roomIsNewer(const std::string& roomVersion, const std::string& ownVersion) {
  if (lower(roomVersion) == "dev" || lower(ownVersion) == "dev") return false;
  const auto room = dottedNumber(roomVersion), own = dottedNumber(ownVersion);
  return room && own && *own < *room;
}

}  // namespace openride::multiplayer
