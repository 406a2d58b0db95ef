/*
 * Carries out the options panel's actions, which onCreate registers by name. The advert placements
 * are looked up once at start, while the mixer, light and panel come from the scene data. Each
 * action that needs one of these objects checks it first and does nothing when it is unset.
 */
#include "game/ui/OptionsMenu.h"

#include "core/log/Log.h"
#include "core/render/DrawSettings.h"
#include "core/scene/Engine.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/ControleCelular.h"

namespace openride::ui {

void OptionsMenu::onCreate() {
  defineOperation("SetVolume", &OptionsMenu::SetVolume);
  defineOperation("high", &OptionsMenu::high);
  defineOperation("Med", &OptionsMenu::Med);
  defineOperation("low", &OptionsMenu::low);
  defineOperation("SetShadows", &OptionsMenu::SetShadows);
  defineOperation("SetMode", &OptionsMenu::SetMode);
  defineOperation("Configabrir", &OptionsMenu::Configabrir);
  defineOperation("Confgfechar", &OptionsMenu::Confgfechar);
  defineOperation("RESETT", &OptionsMenu::RESETT);
  defineOperation("Respawn", &OptionsMenu::Respawn);
  defineOperation("HideBanner", &OptionsMenu::HideBanner);
  defineOperation("ShowBanner", &OptionsMenu::ShowBanner);
  defineOperation("ShowInterstitial", &OptionsMenu::ShowInterstitial);
  defineOperation("Rewardeds", &OptionsMenu::Rewardeds);
}

void OptionsMenu::onStart() {
  Engine& engine = Engine::current();
  Banner = engine.findFirst<ads::Banner>();
  Rewarded = engine.findFirst<ads::Rewarded>();
  Interstial = engine.findFirst<ads::Interstial>();
}

void OptionsMenu::SetVolume(float volume) {
  // A rejected parameter is only logged, so moving the slider never interrupts the menu.
  if (!mixer) return;
  if (Result<Done> set = mixer->setFloat("Volume", volume); !set) log::warn(set.message());
}

// The argument is an index into the quality list, so these three methods depend on that list's
// order.
void OptionsMenu::high() { render::QualitySettings::setLevel(0); }
void OptionsMenu::Med() { render::QualitySettings::setLevel(1); }
void OptionsMenu::low() { render::QualitySettings::setLevel(2); }

void OptionsMenu::SetShadows(bool isOn) {
  if (light) light->setShadows(isOn ? render::Light::Shadows::Soft : render::Light::Shadows::None);
}

void OptionsMenu::SetMode(bool isJoystick) {
  // The controls are looked up under the current Owner on each call, so a change of Owner needs no
  // update here. With no Owner the choice is dropped, not remembered.
  if (!bike::fisicaBIKES::Owner) return;
  if (auto* controls = bike::fisicaBIKES::Owner->componentInSubtree<controls::ControleCelular>(true)) {
    controls->ChangeControllerMode(isJoystick);
  }
}

void OptionsMenu::Configabrir() {
  if (configuracao) configuracao->setActive(true);
  HideBanner();
}

void OptionsMenu::Confgfechar() {
  // PauseMenuKey reads this object's active state to notice that the panel was closed.
  if (configuracao) configuracao->setActive(false);
  ShowBanner();
}

// The respawn-button switch's reset joins in once it exists.
void OptionsMenu::RESETT() {
  // Closing brings the banner back before the interstitial is asked for.
  Confgfechar();
  ShowInterstitial();
}

void OptionsMenu::HideBanner() {
  if (Banner) Banner->HideBanner();
}

void OptionsMenu::ShowBanner() {
  if (Banner) Banner->ShowBanner();
}

void OptionsMenu::ShowInterstitial() {
  if (Interstial) Interstial->ShowInterstitialAd();
}

void OptionsMenu::Rewardeds() {
  if (Rewarded) Rewarded->ShowRewardedAdVoid();
}

void OptionsMenu::Respawn(int at) {
  std::vector<SceneObject*> spawners = Engine::current().findAllWithTag("Spawner");
  // With three tagged objects, 0 to 2 are accepted; any other index leaves the bike where it is.
  // Only the position is copied, not the spawner's rotation.
  if (at < 0 || at >= static_cast<int>(spawners.size()) || !bike::fisicaBIKES::Owner) return;
  bike::fisicaBIKES::Owner->transform().setPosition(spawners[static_cast<std::size_t>(at)]->transform().position());
}

}  // namespace openride::ui
