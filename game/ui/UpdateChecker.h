#pragma once
// Once per menu visit: asks the store for this game's page and, when the
// installed version sorts before the lowest one still accepted, shows the
// update panel and opens the store page.
#include <string>
#include <vector>

#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::ui {

class UpdateChecker : public Component {
 public:
  OPENRIDE_COMPONENT(UpdateChecker)

  /// The page opened for updating; empty opens the store page of `packageName`.
  std::string playStoreURL;
  Ref<gui::Text> updateText;
  std::vector<Ref<SceneObject>> updatePanel;
  std::string packageName;
  std::string minimumVersion;

  template <class F>
  void describe(F& f) {
    f("playStoreURL", playStoreURL);
    f("updateText", updateText);
    f("updatePanel", updatePanel);
    f("packageName", packageName);
    f("minimumVersion", minimumVersion);
  }

  void onCreate() override;
  void onStart() override;
  /// True when `currentVersion` sorts before `minimumVersion` as text (1.10 sorts before 1.9).
  bool IsUpdateNeeded(const std::string& currentVersion) const;
  void atualizaçao();

  /// The store page's address asked for `packageName`, in English.
  static std::string storePageRequest(const std::string& packageName);
  /// Why `page` is not the store's version document of `packageName`; empty when it is.
  static std::string refusalOf(const std::string& page, const std::string& packageName);

 private:
  Routine check();
  std::string updatePage() const;
};

}  // namespace openride::ui
