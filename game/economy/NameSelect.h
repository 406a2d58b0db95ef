#pragma once
// The player-name field of the menu: shows the stored name and stores a new
// one of 2 to 32 UTF-16 code units as typed; anything shorter or longer shows
// the warning and keeps the stored name. The name plate carries at most 29
// bytes of it, cut after the last whole character that fits.
#include <string>

#include "core/gui/TextInput.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class NameSelect : public Component {
 public:
  OPENRIDE_COMPONENT(NameSelect)

  Ref<gui::TextInput> name;
  /// The invalid-name warning.
  Ref<SceneObject> warning;

  static constexpr const char* kNameKey = "playername";
  static constexpr const char* kUnsetName = "SEU NICK...";
  static constexpr int kShortest = 2;
  static constexpr int kLongest = 32;

  template <class F>
  void describe(F& f) {
    f("name", name);
    f("warning", warning);
  }

  void onCreate() override { defineOperation("SaveName", &NameSelect::SaveName); }
  void onStart() override;

  void SaveName();

  /// Length of `text` in UTF-16 code units (a character beyond U+FFFF counts twice).
  static int utf16Length(const std::string& text);
};

}  // namespace openride::economy
