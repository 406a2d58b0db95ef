/*
 * Turns key names into keys and back. Letters and digits are computed from their place in the Key
 * enum, and other keys come from one table that both directions search from the top. Names match
 * in any case, and a name or key that isn't found gives Unknown.
 */
#include "core/input/Key.h"

#include <array>
#include <cctype>

namespace openride::input {

namespace {

// One row of the name table; several rows may share a key, but the first one decides what keyName
// returns.
struct Named {
  const char* name;
  Key key;
};

// Names beyond single letters and digits; aliases follow their canonical name.
constexpr std::array<Named, 40> kNamed = {{
    {"Space", Key::Space},         {"Enter", Key::Enter},           {"Return", Key::Enter},
    {"Escape", Key::Escape},       {"Esc", Key::Escape},            {"Tab", Key::Tab},
    {"Backspace", Key::Backspace}, {"Delete", Key::Delete},         {"Insert", Key::Insert},
    {"Home", Key::Home},           {"End", Key::End},               {"PageUp", Key::PageUp},
    {"PageDown", Key::PageDown},   {"Left", Key::Left},             {"Right", Key::Right},
    {"Up", Key::Up},               {"Down", Key::Down},             {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift}, {"LeftControl", Key::LeftControl}, {"RightControl", Key::RightControl},
    {"LeftAlt", Key::LeftAlt},     {"RightAlt", Key::RightAlt},     {"F1", Key::F1},
    {"F2", Key::F2},               {"F3", Key::F3},                 {"F4", Key::F4},
    {"F5", Key::F5},               {"F6", Key::F6},                 {"F7", Key::F7},
    {"F8", Key::F8},               {"F9", Key::F9},                 {"F10", Key::F10},
    {"F11", Key::F11},             {"F12", Key::F12},               {"LeftArrow", Key::Left},
    {"RightArrow", Key::Right},    {"UpArrow", Key::Up},            {"DownArrow", Key::Down},
    {"Shift", Key::LeftShift},
}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values, which a plain char above 0x7F
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

Key keyFromName(std::string_view name) {
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    // Needs A to Z to be consecutive in the enum: "d" becomes 'D', three past 'A', so the result
    // is Key::A + 3. The digits rely on the same layout.
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Digit0) + (c - '0'));
    // A single space character is accepted as well as the word; other single characters fall
    // through to the table and end as Unknown.
    if (c == ' ') return Key::Space;
  }
  for (const Named& n : kNamed) {
    if (equalsIgnoringCase(n.name, name)) return n.key;
  }
  return Key::Unknown;
}

std::string keyName(Key key) {
  int k = static_cast<int>(key);
  if (key >= Key::A && key <= Key::Z) return std::string(1, static_cast<char>('A' + (k - static_cast<int>(Key::A))));
  if (key >= Key::Digit0 && key <= Key::Digit9) {
    return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Digit0))));
  }
  for (const Named& n : kNamed) {
    // Return and Enter both read as Key::Enter, but it is written back as "Enter". Moving an alias
    // above its canonical row would change the names given out.
    if (n.key == key) return n.name;  // the first entry of a key is its canonical name
  }
  return "Unknown";
}

}  // namespace openride::input
