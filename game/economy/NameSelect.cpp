/*
 * Loads the stored player name into a text field and saves an edited one only when its length is
 * in range.
 */
#include "game/economy/NameSelect.h"

#include "core/gui/Utf8.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"

namespace openride::economy {

void NameSelect::onStart() {
  if (gui::TextInput* field = name.get()) field->setText(prefs::readText(kNameKey, kUnsetName));
}

int NameSelect::utf16Length(const std::string& text) {
  int units = 0;
  // A single emoji beyond U+FFFF counts 2 units, so it alone reaches kShortest.
  for (char32_t c : gui::utf8::decode(text)) units += c > 0xFFFF ? 2 : 1;
  return units;
}

void NameSelect::SaveName() {
  gui::TextInput* field = name.get();
  if (!field) return;
  const std::string& typed = field->getText();
  const int n = utf16Length(typed);
  const bool fits = n >= kShortest && n <= kLongest;
  if (fits) prefs::Preferences::setString(kNameKey, typed);
  // A name that fits also hides the warning left by an earlier refused one.
  if (SceneObject* w = warning.get()) w->setActive(!fits);
}

}  // namespace openride::economy
