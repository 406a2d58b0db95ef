/*
 * Gives menu buttons named operations that carry one text argument, or none for quitting. The text
 * becomes a scene object for the show and hide operations, and stays text for links, package names
 * and scene names. Store pages and plain links both end in openExternally, and the component keeps
 * no state between calls.
 */
#include "game/ui/baserecomenda.h"

#include "core/input/Application.h"
#include "core/input/Input.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/ui/ExternalLink.h"
#include "game/ui/ScenePath.h"
#include "game/ui/StorePage.h"

namespace openride::ui {

void baserecomenda::onCreate() {
  using WithText = std::function<void(std::string)>;
  // Bindings pass an object as its path in the scene.
  auto onObject = [this](const char* name, void (baserecomenda::*act)(SceneObject*)) {
    // The path is looked up on each call, not here, so the object need not exist yet when the
    // operation is defined. The method pointer is captured by value because the stored function
    // outlives this method's locals.
    defineOperation<std::string>(name,
                                 WithText([this, act](std::string path) { (this->*act)(findObjectByPath(path)); }));
  };
  onObject("SetTrue", &baserecomenda::SetTrue);
  onObject("SetFalse", &baserecomenda::SetFalse);
  onObject("ToggleObject", &baserecomenda::ToggleObject);
  auto onText = [this](const char* name, void (baserecomenda::*act)(const std::string&)) {
    defineOperation<std::string>(name, WithText([this, act](std::string text) { (this->*act)(text); }));
  };
  onText("OpenGooglePlay", &baserecomenda::OpenGooglePlay);
  onText("RateAPP", &baserecomenda::RateAPP);
  onText("LoadLevel", &baserecomenda::LoadLevel);
  onText("LoadLevelAsync", &baserecomenda::LoadLevelAsync);
  onText("OpenURL", &baserecomenda::OpenURL);
  defineOperation("Exit", &baserecomenda::Exit);
}

void baserecomenda::onUpdate() {
  if (input::Input::keyDown(input::Key::H)) prefs::Preferences::deleteAll();
}

// There is no store app on a desktop, so the store's web page stands in for it.
void baserecomenda::OpenGooglePlay(const std::string& packageName) {
  std::string page = storePageOf(packageName);
  if (page.empty()) log::warn("store page of ", packageName, ": no storePageUrl is set");
  else openExternally(page);
}

void baserecomenda::SetTrue(SceneObject* target) {
  // A null target is ignored, so a button whose object was not found does nothing.
  if (target) target->setActive(true);
}

void baserecomenda::SetFalse(SceneObject* target) {
  if (target) target->setActive(false);
}

void baserecomenda::ToggleObject(SceneObject* target) {
  if (target) target->setActive(!target->isActiveOwn());
}

void baserecomenda::LoadLevel(const std::string& name) {
  // A failed load is only logged; no other scene is tried.
  if (Result<Done> r = Engine::current().scenes().load(name); !r) log::error(r.message());
}

void baserecomenda::LoadLevelAsync(const std::string& name) { Engine::current().scenes().loadAsync(name); }

void baserecomenda::OpenURL(const std::string& url) { openExternally(url); }

void baserecomenda::Exit() { input::Application::quit(); }

}  // namespace openride::ui
