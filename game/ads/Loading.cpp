#include "game/ads/Loading.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

namespace openride::ads {

namespace {
// The scene the start scene leads to; which one that is belongs to the scene list.
constexpr int kFirstSceneIndex = 1;
}  // namespace

void Loading::onCreate() {
  defineOperation("StartGame", &Loading::StartGame);
  defineOperation("CheckForGDPR", &Loading::CheckForGDPR);
  defineOperation("OnUserClickAccept", &Loading::OnUserClickAccept);
  defineOperation("OnUserClickCancel", &Loading::OnUserClickCancel);
  defineOperation("OnUserClickPrivacyPolicy", &Loading::OnUserClickPrivacyPolicy);
}

void Loading::onStart() {
  invoke("CheckForGDPR", kConsentCheckDelay);
  invoke("StartGame", loadingDelay);
  input::Application::setTargetFrameRate(kTargetFrameRate);
  // Acceptance is recorded at every start, so the check a second later finds
  // a choice and does not pause; declining later on the panel overrides it.
  OnUserClickAccept();
}

void Loading::StartGame() { Engine::current().scenes().loadAsync(kFirstSceneIndex); }

void Loading::CheckForGDPR() {
  if (prefs::Preferences::getInt(kConsentKey, -1) == -1) Time::setScale(0);
}

void Loading::OnUserClickAccept() {
  prefs::Preferences::setInt(kConsentKey, 0);
  Time::setScale(1);
}

void Loading::OnUserClickCancel() {
  prefs::Preferences::setInt(kConsentKey, 1);
  Time::setScale(1);
}

void Loading::OnUserClickPrivacyPolicy() {
  Result<Done> opened = input::Application::openInBrowser(Settings::get(kPrivacyPolicySetting));
  if (!opened) log::info("privacy policy (setting ", kPrivacyPolicySetting, "): ", opened.message());
}

}  // namespace openride::ads
