// The siren on a vehicle of its own: the lamps' swap timing, what switching
// off stops, and the sound each start picks, with the clips the sound tool
// writes into content/sounds.
#include <memory>

#include <gtest/gtest.h>

#include "core/audio/AudioSource.h"
#include "core/render/Material.h"
#include "tests/game/bike/BikeWorld.h"
#include "game/vehicle_fx/SirenSystem.h"

namespace openride::vehicle_fx::test {
namespace {

using bike::test::BikeWorld;

// Builds a vehicle by hand with a two-material siren bar and three sounds, so the siren runs
// without the moto's own content. Each fixture test toggles it with StartStopSiren, runs simulated
// time, and reads the result from the lamp materials and the audio sources. Sound starts and stops
// inside the toggle call, while the lamps first light 0.4 s later and then swap every 0.4 s. The
// last test leaves the fixture aside and checks that the real moto has the same two lamps and
// three sounds.
class SirenTest : public ::testing::Test {
 protected:
  SirenTest() {
    SceneObject& vehicle = world.engine.createObject("PoliceBike");
    SceneObject& bar = world.engine.createObject("SirenBar");
    bar.transform().setParent(&vehicle.transform());
    lamps = &bar.addComponent<render::MeshRenderer>();
    // Each lamp has a material of its own because the emission keyword is set per material; their
    // order matches siren1Index 0 and siren2Index 1.
    lamps->setMaterials({std::make_shared<render::Material>("SirenA"), std::make_shared<render::Material>("SirenB")});
    siren = &vehicle.addComponent<SirenSystem>();
    siren->sirenMesh = Ref<render::MeshRenderer>(lamps);
    siren->siren1Index = 0;
    siren->siren2Index = 1;
    for (const char* clip : {"sounds/siren_wail.wav", "sounds/siren_yelp.wav", "sounds/siren_hilo.wav"}) {
      auto& sound = vehicle.addComponent<audio::AudioSource>();
      sound.clipPath = clip;
      sound.loop = true;
      // With nothing playing on its own, soundsPlaying() counts just what the siren started.
      sound.playOnStart = false;
      siren->sirenSounds.push_back(Ref<audio::AudioSource>(&sound));
    }
    // The siren's references are all filled in before this first frame, and the glow colours are
    // checked with no further frame.
    world.frame();
  }

  struct Lamps {
    bool first, second;
    bool operator==(const Lamps&) const = default;
  };
  Lamps lit() const {
    return {lamps->materials()[0]->hasKeyword("_EMISSION"), lamps->materials()[1]->hasKeyword("_EMISSION")};
  }
  int soundsPlaying() const {
    int n = 0;
    for (const Ref<audio::AudioSource>& s : siren->sirenSounds) n += s->isPlaying() ? 1 : 0;
    return n;
  }

  BikeWorld world;
  render::MeshRenderer* lamps = nullptr;
  SirenSystem* siren = nullptr;
};

TEST_F(SirenTest, TheLampsAreRedAndSwapEveryFourTenthsStartingWithTheFirst) {
  EXPECT_EQ(lamps->materials()[0]->colorProperty("_EmissionColor"), SirenSystem::kLampGlow);
  EXPECT_EQ(lamps->materials()[1]->colorProperty("_EmissionColor"), SirenSystem::kLampGlow);
  siren->StartStopSiren();
  ASSERT_TRUE(siren->sirenActive.value());
  // Seconds since switching on and which lamp glows then.
  const struct {
    float at;
    // Neither lamp glows before the first swap at 0.4 s; then the first lights, the second takes
    // over at 0.8 s, and the first returns at 1.2 s.
    Lamps lamps;
  } samples[] = {{0.35f, {false, false}}, {0.45f, {true, false}}, {0.75f, {true, false}},
                 {0.85f, {false, true}},  {1.25f, {true, false}}};
  float now = 0;
  for (const auto& s : samples) {
    world.run(s.at - now);
    now = s.at;
    EXPECT_EQ(lit(), s.lamps) << "at " << s.at << " s";
  }
}

TEST_F(SirenTest, SwitchingOnPlaysOneSoundAndSwitchingOffStopsEveryCandidate) {
  siren->StartStopSiren();
  EXPECT_EQ(soundsPlaying(), 1);
  world.run(0.5f);
  // Another part of the game may have started a second candidate: off silences them all.
  for (const Ref<audio::AudioSource>& s : siren->sirenSounds) s->play();
  siren->StartStopSiren();
  EXPECT_EQ(soundsPlaying(), 0);
  EXPECT_EQ(lit(), (Lamps{false, false}));
  EXPECT_EQ(siren->time, 0);
}

TEST_F(SirenTest, OnAndOffWithinASwapLightsNoLamp) {
  siren->StartStopSiren();
  world.run(0.3f);
  siren->StartStopSiren();
  // A siren still running would pass its swap at 0.4 s during this second, so the 0.3 s already
  // counted must not lead to a late swap.
  world.run(1.0f);
  EXPECT_EQ(lit(), (Lamps{false, false}));
  EXPECT_FALSE(siren->selectedSiren) << "no swap happened";
}

TEST_F(SirenTest, EveryStartPicksAmongAllTheSounds) {
  // Uniform over three sounds: 60 starts miss one with a chance of about 3 in 10^10.
  bool picked[3] = {false, false, false};
  for (int i = 0; i < 60; ++i) {
    siren->StartStopSiren();
    // Read between the on and off calls, so what plays belongs to this start; the flags add up
    // over the 60 rounds.
    for (int k = 0; k < 3; ++k) picked[k] = picked[k] || siren->sirenSounds[static_cast<std::size_t>(k)]->isPlaying();
    siren->StartStopSiren();
  }
  EXPECT_TRUE(picked[0] && picked[1] && picked[2]);
}

TEST(SirenOnTheMoto, TheBarDrawsTwoLampsAndEverySoundHasItsClip) {
  BikeWorld world;
  world.ground();
  SirenSystem* siren = world.spawn("moto").object().component<SirenSystem>();
  ASSERT_NE(siren, nullptr);
  world.frame();
  ASSERT_TRUE(siren->sirenMesh);
  render::MeshPtr bar = siren->sirenMesh->meshData();
  ASSERT_NE(bar, nullptr) << "the siren bar's mesh did not load";
  // The mesh parts and the materials below must agree in number, or the two lamps could not be lit
  // separately.
  EXPECT_EQ(bar->parts().size(), 2u) << "one part per lamp material";
  EXPECT_EQ(siren->sirenMesh->materials().size(), 2u);
  ASSERT_EQ(siren->sirenSounds.size(), 3u);
  for (const Ref<audio::AudioSource>& sound : siren->sirenSounds) {
    // The checks go in order of use: the reference, then its clip, then a length above zero, which
    // a clip without samples would fail.
    ASSERT_TRUE(sound);
    ASSERT_NE(sound->clip(), nullptr) << sound->clipPath;
    EXPECT_GT(sound->clip()->length(), 0.0) << sound->clipPath;
  }
}

}  // namespace
}  // namespace openride::vehicle_fx::test
