// The options panel against the real renderer settings, mixer and
// preferences, and pause: game time stops, real time does not.
#include <gtest/gtest.h>

#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/gui/Slider.h"
#include "core/log/Log.h"
#include "core/render/Camera.h"
#include "core/render/DrawSettings.h"
#include "core/render/Light.h"
#include "core/time/Time.h"
#include "game/ui/ControleSom.h"
#include "game/ui/GameController.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/PauseMenuKey.h"
#include "game/ui/PlayerSettings.h"
#include "tests/game/ui/UiFixture.h"

namespace openride::ui {
namespace {

using prefs::Preferences;

// Each test builds its objects and fills in their references, then runs one frame so the
// components start with everything wired. After that it acts through a slider, a menu method or a
// key and reads the result from the camera, the mixer, the preferences or the clock. UiFixture
// gives every test empty in-memory preferences, so a stored value can only come from the same
// test.
class OptionsAndPauseTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    SceneObject& cam = object("Main Camera");
    cam.setTag("MainCamera");
    camera = &cam.addComponent<render::Camera>();
    // 300 is none of the distances the tests expect, so a far clip of 1000, 100 or 420 must have
    // been written by the settings.
    camera->farClip = 300;
  }

  /// The render-distance slider bound to its PlayerSettings as the scene binds it.
  PlayerSettings& renderDistance() {
    // Each call adds another "Distance" object and leaves the earlier one in place, so the two
    // visits share only the preferences and the camera.
    SceneObject& o = object("Distance");
    auto& slider = o.addComponent<gui::Slider>();
    slider.minValue = 0;
    // The slider's range is wider than the 100 to 1000 the settings apply, so the limiting seen
    // below is not the slider's own.
    slider.maxValue = 10000;
    auto& settings = o.addComponent<PlayerSettings>();
    settings.renderDistanceSlider = Ref<gui::Slider>(&slider);
    slider.onValueChanged.addBinding({Ref<SceneObject>(&o), "PlayerSettings", "OnRenderDistanceChanged", "", false});
    frame();
    return settings;
  }

  render::Camera* camera = nullptr;
};

TEST_F(OptionsAndPauseTest, RenderDistanceIsClampedStoredAndDrivesTheFarClip) {
  PlayerSettings& fresh = renderDistance();
  EXPECT_FLOAT_EQ(fresh.renderDistanceSlider->value, 1000) << "nothing stored: the maximum";
  EXPECT_FLOAT_EQ(camera->farClip, 1000);

  struct Case { float asked, applied; };
  // 50 is raised to 100, 5000 is lowered to 1000 and 420 passes unchanged. 420 has to stay last,
  // because the second visit expects to read it back.
  for (Case c : {Case{50, 100}, Case{5000, 1000}, Case{420, 420}}) {
    fresh.SetRenderDistance(c.asked);
    EXPECT_FLOAT_EQ(Preferences::getFloat("RenderDistance"), c.applied) << c.asked;
    EXPECT_FLOAT_EQ(camera->farClip, c.applied) << c.asked;
  }
  // Moved away from 420 so that the last check passes only if the new component applies the stored
  // distance when it starts.
  camera->farClip = 300;
  PlayerSettings& next = renderDistance();  // the next visit reads it back
  EXPECT_FLOAT_EQ(next.renderDistanceSlider->value, 420);
  EXPECT_FLOAT_EQ(camera->farClip, 420);
}

TEST_F(OptionsAndPauseTest, SoundSliderWritesNothingUntilMovedThenPersists) {
  auto build = [this] {
    SceneObject& o = object("Sound");
    auto& slider = o.addComponent<gui::Slider>();
    auto& source = o.addComponent<audio::AudioSource>();
    source.playOnStart = false;
    // With no preference stored the slider takes this volume. Every build starts from 0.6 again,
    // so the 0.25 of the second one must come from the preferences.
    source.volume = 0.6f;
    auto& c = o.addComponent<ControleSom>();
    c.volumeSom = Ref<gui::Slider>(&slider);
    c.soundMaster = Ref<audio::AudioSource>(&source);
    frame();
    return &c;
  };
  ControleSom* first = build();
  EXPECT_FLOAT_EQ(first->volumeSom->value, 0.6f);
  EXPECT_FALSE(Preferences::hasKey(ControleSom::VolumePrefKey)) << "showing the slider stores nothing";
  // No frame runs between the move and the checks, so the source and the preference must both be
  // updated within setValue.
  first->volumeSom->setValue(0.25f);
  EXPECT_FLOAT_EQ(first->soundMaster->volume, 0.25f);
  EXPECT_FLOAT_EQ(Preferences::getFloat(ControleSom::VolumePrefKey), 0.25f);

  ControleSom* second = build();
  EXPECT_FLOAT_EQ(second->volumeSom->value, 0.25f);
  EXPECT_FLOAT_EQ(second->soundMaster->volume, 0.25f);
}

TEST_F(OptionsAndPauseTest, QualityShadowsAndVolumeChangeWhatIsDrawnAndHeard) {
  SceneObject& o = object("Options");
  auto& mixer = o.addComponent<audio::AudioMixer>();
  auto& sun = object("Sun").addComponent<render::Light>();
  // Starting from hard shadows tells switching them on as soft apart from restoring what the light
  // had before.
  sun.shadows = render::Light::Shadows::Hard;
  auto& menu = o.addComponent<OptionsMenu>();
  menu.mixer = Ref<audio::AudioMixer>(&mixer);
  menu.light = Ref<render::Light>(&sun);
  frame();

  // Level numbers run against quality: low is 2, medium is 1 and high is 0.
  menu.low();
  EXPECT_EQ(render::QualitySettings::level(), 2);
  // Taken by value, so the low level's settings can still be compared after the level has changed
  // twice.
  const render::QualityLevel cheapest = render::DrawSettings::current().quality();
  menu.Med();
  EXPECT_EQ(render::QualitySettings::level(), 1);
  menu.high();
  EXPECT_EQ(render::QualitySettings::level(), 0);
  const render::QualityLevel best = render::DrawSettings::current().quality();
  EXPECT_TRUE(best.shadows);
  EXPECT_FALSE(cheapest.shadows) << "the cheapest level draws no shadow map";
  EXPECT_LT(cheapest.resolutionScale, best.resolutionScale);

  menu.SetShadows(false);
  EXPECT_EQ(sun.shadows, render::Light::Shadows::None);
  menu.SetShadows(true);
  EXPECT_EQ(sun.shadows, render::Light::Shadows::Soft) << "soft, not hard";

  // The volume is in decibels: -20 gives a gain of 10^(-20/20) = 0.1.
  menu.SetVolume(-20);
  EXPECT_FLOAT_EQ(mixer.getFloat("Volume").value(), -20);
  EXPECT_NEAR(mixer.gain("Master"), 0.1f, 1e-4f);
}

TEST_F(OptionsAndPauseTest, PKeyPausesGameTimeButNotRealTimeAndANewSceneStartsUnpaused) {
  log::Capture logged;
  auto& pause = object("Game").addComponent<GameController>();
  frame();
  press(input::Key::P);
  EXPECT_TRUE(pause.isPaused);
  const double game = Time::now(), real = Time::realNow();
  run(0.5f);
  EXPECT_DOUBLE_EQ(Time::now(), game);
  EXPECT_GT(Time::realNow(), real + 0.45);
  press(input::Key::P);
  EXPECT_FALSE(pause.isPaused);
  run(0.1f);
  EXPECT_GT(Time::now(), game);
  // Counted before the third press, which pauses again and would add a second "Jogo pausado".
  EXPECT_EQ(logged.count("Jogo pausado"), 1u);
  EXPECT_EQ(logged.count("Jogo despausado"), 1u);

  press(input::Key::P);
  ASSERT_FLOAT_EQ(Time::scale(), 0);
  // Only a new object, not a scene load: the second controller's start alone must bring the scale
  // back from 0 to 1.
  object("NextScene").addComponent<GameController>();
  frame();
  EXPECT_FLOAT_EQ(Time::scale(), 1) << "a GameController starts the game unpaused";
}

TEST_F(OptionsAndPauseTest, EscapeOpensThePanelPausedAndClosingItResumes) {
  SceneObject& o = object("Options");
  SceneObject& panel = object("OptionsPanel");
  panel.setActive(false);
  auto& menu = o.addComponent<OptionsMenu>();
  menu.configuracao = Ref<SceneObject>(&panel);
  auto& pause = o.addComponent<GameController>();
  auto& key = o.addComponent<PauseMenuKey>();
  key.gameController = Ref<GameController>(&pause);
  key.options = Ref<OptionsMenu>(&menu);
  frame();

  press(input::Key::Escape);
  EXPECT_TRUE(panel.isActiveOwn());
  EXPECT_TRUE(pause.isPaused);
  // This press arrives with the time scale at 0, so the key has to be handled on frames where game
  // time stands still.
  press(input::Key::Escape);
  EXPECT_FALSE(panel.isActiveOwn());
  EXPECT_FALSE(pause.isPaused);

  press(input::Key::Escape);
  // Here the panel closes without the key. A frame runs before the checks, so the resume may come
  // from an update rather than from the call itself.
  menu.Confgfechar();  // the panel's own close button
  frame();
  EXPECT_FALSE(pause.isPaused);
  EXPECT_FLOAT_EQ(Time::scale(), 1);
}

}  // namespace
}  // namespace openride::ui
