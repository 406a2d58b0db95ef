// The engine's sounds from the rider's buttons, with the clips the sound tool
// writes and the audio system stepping them as a headless run does; and the
// one engine note that follows the bike's gear and speed.
#include <gtest/gtest.h>

#include "core/audio/AudioSystem.h"
#include "game/controls/MobileButtonHandler.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/MotoSound.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::vehicle_fx::test {
namespace {

using bike::test::BikeWorld;

/// Which of the four engine sounds play.
struct Playing {
  bool acelerando, reduzindo, parado, corte;
  bool operator==(const Playing&) const = default;
};

void PrintTo(const Playing& p, std::ostream* os) {
  *os << "{acelerando " << p.acelerando << ", reduzindo " << p.reduzindo << ", parado " << p.parado << ", corte "
      << p.corte << "}";
}

class EngineSoundTest : public ::testing::Test {
 protected:
  EngineSoundTest() {
    SceneObject& bikeObject = world.engine.createObject("Bike");
    sounds = &bikeObject.addComponent<AudioSystem>();
    sounds->acelerando = source("sounds/engine_accelerate.wav", true);
    sounds->reduzindo = source("sounds/engine_slow.wav", false);
    sounds->parado = source("sounds/engine_idle.wav", true);
    sounds->corte = source("sounds/engine_cut.wav", true);
    sounds->forwardBtn = button(1);
    sounds->corteBtn = button(1);
    sounds->wheelieBtn = button(1);
    frames(2);
  }

  Ref<audio::AudioSource> source(const char* clip, bool loop) {
    auto& s = world.engine.createObject(clip).addComponent<audio::AudioSource>();
    s.clipPath = clip;
    s.loop = loop;
    s.playOnStart = false;
    return Ref<audio::AudioSource>(&s);
  }
  Ref<controls::MobileButtonHandler> button(int direction) {
    auto& b = world.engine.createObject("Button").addComponent<controls::MobileButtonHandler>();
    b.direction = direction;
    return Ref<controls::MobileButtonHandler>(&b);
  }
  // A button's reading and the sounds read it in the same frame, in either order: two frames settle both.
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.frame();
  }
  Playing playing() const {
    return {sounds->acelerando->isPlaying(), sounds->reduzindo->isPlaying(), sounds->parado->isPlaying(),
            sounds->corte->isPlaying()};
  }

  BikeWorld world;
  audio::AudioSystem audioSystem{world.engine, nullptr};
  AudioSystem* sounds = nullptr;
};

TEST_F(EngineSoundTest, ThrottleAcceleratesReleaseSlowsDownOnceThenIdles) {
  EXPECT_TRUE(sounds->temp.value());
  EXPECT_EQ(playing(), (Playing{false, false, true, false})) << "idle with nothing held";
  sounds->forwardBtn->OnPointerDown();
  frames(3);
  EXPECT_TRUE(sounds->isFPressed.value());
  EXPECT_EQ(playing(), (Playing{true, false, false, false}));
  sounds->forwardBtn->OnPointerUp();
  frames(3);
  EXPECT_EQ(playing(), (Playing{false, true, false, false})) << "slowing down after the release";
  world.run(1.6f);  // the slowing-down clip is 1.5 s and plays once
  EXPECT_TRUE(sounds->temp.value());
  EXPECT_EQ(playing(), (Playing{false, false, true, false}));
}

TEST_F(EngineSoundTest, TheCutSilencesTheRestAndTheThrottleResumesAfterIt) {
  sounds->forwardBtn->OnPointerDown();
  frames(3);
  sounds->corteBtn->OnPointerDown();
  frames(3);
  EXPECT_EQ(playing(), (Playing{false, false, false, true}));
  frames(30);
  EXPECT_FALSE(sounds->acelerando->isPlaying()) << "no accelerating while the cut is held";
  sounds->corteBtn->OnPointerUp();
  frames(3);
  EXPECT_EQ(playing(), (Playing{true, false, false, false})) << "the throttle is still held";
}

TEST_F(EngineSoundTest, TheWheelieButtonAloneCountsAsThrottle) {
  sounds->wheelieBtn->OnPointerDown();
  frames(3);
  EXPECT_TRUE(sounds->isFPressed.value());
  EXPECT_TRUE(sounds->acelerando->isPlaying());
}

TEST(MotoSoundNote, HeadsForTheThrottleTheAirOrTheIdlePitch) {
  BikeWorld world;
  world.ground();
  bike::fisicaBIKES& b = world.spawn("moto");
  SceneObject& noteObject = world.engine.createObject("EngineNote");
  auto& source = noteObject.addComponent<audio::AudioSource>();
  source.playOnStart = false;
  auto& note = noteObject.addComponent<MotoSound>();
  note.engineRPM = Curve::linear(0, 0, 2, 1);  // half the gear position
  note.EngineFlow = 1000;                       // each blend lands on its target within a frame
  world.frame();
  b.engineSettings.currentGear = 2;
  b.engineSettings.gearRatio = 0.5f;
  // Throttle, airborne, expected pitch and volume.
  const struct {
    float throttle;
    bool airborne;
    float pitch, volume;
  } cases[] = {{1, false, 0.5f * (0.5f + 0.2f) + 1, 1},  // plus speed x 0.05, the bike stands still
               {1, true, 2 * 0.2f + 1.5f + 0.5f, 0.5f},
               {0, false, 2 * 0.2f + 1, 0.5f}};
  for (const auto& c : cases) {
    b.rawCustomAccelerationAxis = c.throttle;
    b.isAirborne = c.airborne;
    note.onUpdate();
    EXPECT_NEAR(source.pitch, c.pitch, 0.02f) << "throttle " << c.throttle << ", airborne " << c.airborne;
    EXPECT_NEAR(source.volume, c.volume, 1e-4f) << "throttle " << c.throttle << ", airborne " << c.airborne;
  }
}

}  // namespace
}  // namespace openride::vehicle_fx::test
