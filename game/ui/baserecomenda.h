#pragma once
// The menus' general button operations: store pages, links, showing and
// hiding objects (named by their path in the scene), scene changes and quit.
// The H key erases every saved preference (a tester's reset).
#include <string>

#include "core/scene/Component.h"

namespace openride::ui {

class baserecomenda : public Component {
 public:
  OPENRIDE_COMPONENT(baserecomenda)

  template <class F>
  void describe(F&) {}

  void onCreate() override;
  void onUpdate() override;

  void OpenGooglePlay(const std::string& packageName);
  void RateAPP(const std::string& packageName) { OpenGooglePlay(packageName); }
  void SetTrue(SceneObject* target);
  void SetFalse(SceneObject* target);
  void ToggleObject(SceneObject* target);
  void LoadLevel(const std::string& name);
  void LoadLevelAsync(const std::string& name);
  void OpenURL(const std::string& url);
  void Exit();
};

}  // namespace openride::ui
