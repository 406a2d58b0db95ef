#pragma once
// Labels that show the installed version.
#include <vector>

#include "core/gui/Text.h"
#include "core/scene/Component.h"

namespace openride::ui {

class VersionDisplay : public Component {
 public:
  OPENRIDE_COMPONENT(VersionDisplay)

  std::vector<Ref<gui::Text>> versionTexts;

  template <class F>
  void describe(F& f) {
    f("versionTexts", versionTexts);
  }

  void onStart() override;
};

}  // namespace openride::ui
