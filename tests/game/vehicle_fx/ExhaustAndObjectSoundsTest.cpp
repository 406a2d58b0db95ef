// The exhaust's heat cycle under the rev cut, the engine falling silent and
// the signal buttons resting while the rider is thrown off, and the small
// object, trigger and button sounds.
#include <gtest/gtest.h>

#include "core/audio/AudioSource.h"
#include "core/physics/BoxCollider.h"
#include "core/physics/RigidBody.h"
#include "core/render/MeshRenderer.h"
#include "game/controls/MobileButtonHandler.h"
#include "game/rider/CairdaBAKES.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/ButtonSound.h"
#include "game/vehicle_fx/ColliderSound.h"
#include "game/vehicle_fx/ObjectSound.h"
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"
#include "game/vehicle_fx/corteEscapamento.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::vehicle_fx::test {
namespace {

using bike::test::BikeWorld;

// Makes a source that starts silent and loops, so it plays only once the component under test
// starts it and falls silent only when something stops it, never because the clip ran out. The
// world owns the source, so the returned reference must not outlive it.
Ref<audio::AudioSource> loopingSource(BikeWorld& world, const char* name, const char* clip) {
  auto& s = world.engine.createObject(name).addComponent<audio::AudioSource>();
  s.clipPath = clip;
  s.loop = true;
  s.playOnStart = false;
  return Ref<audio::AudioSource>(&s);
}

// The pipe's tag and the index of the material slot the heat should change: slot 0 without a tag,
// slot 1 with "InvertMaterial".
struct ExhaustCase {
  const char* tag;
  std::size_t slot;
};

class ExhaustHeatTest : public ::testing::TestWithParam<ExhaustCase> {};

// Heated every frame: normal for five seconds, glowing and smoking for ten, then normal with the count back at 0.
TEST_P(ExhaustHeatTest, GlowsFromFiveToFifteenSecondsOfCutThenCools) {
  BikeWorld world;
  SceneObject& pipe = world.engine.createObject("Exhaust");
  // An empty string in the case means the pipe stays untagged.
  if (*GetParam().tag) pipe.setTag(GetParam().tag);
  auto& mesh = pipe.addComponent<render::MeshRenderer>();
  auto& library = render::MaterialLibrary::instance();
  // Two materials, so that the slot which should stay as it is can be checked next to the one that
  // changes.
  mesh.setMaterials({library.get({"ExhaustTestHeader"}), library.get({"ExhaustTestPipe"})});
  SceneObject& smoke = world.engine.createObject("Smoke");
  smoke.setActive(false);
  auto& exhaust = world.engine.createObject("Heat").addComponent<corteEscapamento>();
  exhaust.escapamento = Ref<SceneObject>(&pipe);
  exhaust.particle = Ref<SceneObject>(&smoke);
  // The normal material is given by name and must be the one already in the tested slot, otherwise
  // cooling would put a different material there.
  exhaust.mat1.name = GetParam().slot == 0 ? "ExhaustTestHeader" : "ExhaustTestPipe";
  exhaust.mat2.name = "ExhaustTestGlow";
  world.frame();
  const std::size_t slot = GetParam().slot, other = 1 - slot;
  // Holds the material itself, so a later replacement in the mesh's list shows up as a difference.
  const render::MaterialPtr untouched = mesh.materials()[other];

  // Calls the heating once before every frame, as a held cut would. The small margin keeps
  // rounding in the summed frame times from adding one frame too many.
  auto heatFor = [&](float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += BikeWorld::kFrame) {
      exhaust.esquentandoEscapamento();
      world.frame();
    }
  };
  // The stretches add up to 4.9, 5.1 and 15.1 seconds, so the checks fall just before the glow,
  // just after it starts and just after it ends.
  heatFor(4.9f);
  EXPECT_EQ(mesh.materials()[slot], exhaust.normalMaterial()) << "no glow before five seconds";
  EXPECT_FALSE(smoke.isActiveOwn());
  heatFor(0.2f);
  EXPECT_EQ(mesh.materials()[slot], exhaust.glowingMaterial());
  EXPECT_EQ(exhaust.glowingMaterial()->colorProperty("_EmissionColor"), corteEscapamento::kGlow);
  EXPECT_TRUE(smoke.isActiveOwn());
  EXPECT_EQ(mesh.materials()[other], untouched) << "only the exhaust's own slot changes";
  heatFor(10.0f);
  EXPECT_EQ(mesh.materials()[slot], exhaust.normalMaterial()) << "cooled at fifteen seconds";
  EXPECT_FALSE(smoke.isActiveOwn());
  EXPECT_EQ(exhaust.count, 0);
  // Not exactly 0: the heating goes on for about 0.1 s past the fifteen seconds, and that time
  // already counts towards the next cycle.
  EXPECT_LT(exhaust.countCorteGiro, 0.2f);

  // Six seconds are past the five-second mark and short of fifteen, so the exhaust glows and
  // smokes again and the reset has something to undo.
  heatFor(6.0f);
  exhaust.resetEscape();
  EXPECT_EQ(mesh.materials()[slot], exhaust.normalMaterial()) << "letting go of the cut cools it at once";
  EXPECT_FALSE(smoke.isActiveOwn());
  // Exactly 0 this time, since no heating follows the reset.
  EXPECT_EQ(exhaust.countCorteGiro, 0);
}

// The names make the two runs readable as Slots/...First and Slots/...Inverted; they have to
// differ from each other.
INSTANTIATE_TEST_SUITE_P(Slots, ExhaustHeatTest,
                         ::testing::Values(ExhaustCase{"", 0}, ExhaustCase{"InvertMaterial", 1}),
                         [](const auto& info) { return std::string(info.param.slot ? "Inverted" : "First"); });

// On the real moto: the rider's cut button heats its exhaust, and while the rider is thrown off
// the engine is silent every frame and the signal buttons do nothing.
TEST(MotoWhileThrownOff, TheEngineFallsSilentAndTheSignalButtonsRest) {
  BikeWorld world;
  world.ground();
  // The rider's screen buttons the bike takes by their names.
  auto button = [&](const char* name) -> controls::MobileButtonHandler& {
    auto& b = world.engine.createObject(name).addComponent<controls::MobileButtonHandler>();
    b.direction = 1;
    return b;
  };
  // Both buttons are created before the bike, because it looks them up by name and must find them
  // when it starts.
  controls::MobileButtonHandler& throttle = button(AudioSystem::kThrottleButton);
  controls::MobileButtonHandler& cut = button(AudioSystem::kCutButton);
  SceneObject& bike = world.spawn("moto").object();
  world.frame();
  auto* sounds = bike.component<AudioSystem>();
  auto* signals = bike.component<PiscaAlertaSetasSystem>();
  auto* crash = bike.component<rider::CairdaBAKES>();
  // Everything below dereferences these, so a moto that lacks one of the parts ends the test here.
  ASSERT_TRUE(sounds && signals && crash);
  ASSERT_TRUE(sounds->acelerando && sounds->parado && sounds->corte && sounds->reduzindo);

  // Confirms that the lookup by name found this very button; otherwise pressing it would say
  // nothing about the engine's cut.
  ASSERT_EQ(sounds->corteBtn.get(), &cut);
  cut.OnPointerDown();
  // Half a second more than the exhaust needs to start smoking.
  world.run(5.5f);
  EXPECT_TRUE(sounds->corte->isPlaying());
  auto* exhaust = bike.componentInSubtree<corteEscapamento>();
  ASSERT_NE(exhaust, nullptr);
  EXPECT_TRUE(exhaust->particle->isActiveOwn()) << "five seconds of cut make the exhaust smoke";
  cut.OnPointerUp();
  world.run(0.1f);
  EXPECT_FALSE(exhaust->particle->isActiveOwn()) << "letting go cools the exhaust";

  // Lets the engine settle back to idle after the cut, so the silence checked below is a change
  // and not the state it was already in.
  world.run(0.5f);
  ASSERT_TRUE(sounds->parado->isPlaying()) << "idle before the fall";
  // The fall is set by hand, without a collision, so only the reaction to the flag is tested.
  crash->dislodged = true;
  // The throttle is held during the fall. Without it, a silent accelerating sound would prove
  // nothing.
  throttle.OnPointerDown();
  world.run(0.3f);
  for (auto* s : {&sounds->acelerando, &sounds->reduzindo, &sounds->parado, &sounds->corte})
    EXPECT_FALSE((*s)->isPlaying()) << (*s)->object().name();
  // Called directly, as its button would do, so the refusal has to come from the method itself.
  signals->ActivateSetaEsquerda();
  EXPECT_FALSE(signals->left.value()) << "signal buttons rest while the rider is off";

  crash->dislodged = false;
  // The throttle was never released, so the sound must return from the held state without a new
  // press.
  world.run(0.3f);
  EXPECT_TRUE(sounds->acelerando->isPlaying()) << "back on the bike, the held throttle sounds again";
  signals->ActivateSetaEsquerda();
  EXPECT_TRUE(signals->left.value());
}

TEST(ObjectSound, StartsOnceAtTheThresholdAndStopsOnlyAboveIt) {
  BikeWorld world;
  SceneObject& box = world.engine.createObject("Crate");
  auto& body = box.addComponent<physics::RigidBody>();
  // Without gravity the body keeps the velocity it is given, which matters for the check at
  // exactly 0.1.
  body.setAffectedByGravity(false);
  box.addComponent<physics::BoxCollider>();
  auto& sound = box.addComponent<ObjectSound>();
  sound.objectRigidbody = Ref<physics::RigidBody>(&body);
  sound.objectAudioSource = loopingSource(world, "Creak", "sounds/scrape.wav");
  world.frame();
  // Begins well above the threshold, so that slowing down to it is a real change from moving to
  // stopped.
  body.setVelocity({1, 0, 0});
  world.step();
  EXPECT_FALSE(sound.isObjectStopped);

  body.setVelocity({0.1f, 0, 0});
  world.step();
  EXPECT_TRUE(sound.isObjectStopped) << "exactly the threshold counts as stopped";
  EXPECT_TRUE(sound.objectAudioSource->isPlaying());
  EXPECT_FLOAT_EQ(sound.objectAudioSource->volume, 0.5f);
  // Used as a marker: starting the sound sets the volume to 0.5, so a second start would overwrite
  // the 0.9.
  sound.objectAudioSource->setVolume(0.9f);
  world.step();
  EXPECT_FLOAT_EQ(sound.objectAudioSource->volume, 0.9f) << "started once, not again every frame";

  // Any speed above 0.1 counts as moving again, which ends the sound and clears the flag.
  body.setVelocity({0.2f, 0, 0});
  world.step();
  EXPECT_FALSE(sound.isObjectStopped);
  EXPECT_FALSE(sound.objectAudioSource->isPlaying());
}

TEST(ColliderSound, OverlappingGroundPiecesMakeOneContactThatEndsWithEither) {
  BikeWorld world;
  SceneObject& peg = world.engine.createObject("Footpeg");
  // Switched on here so that the check after the first frame shows the component turning it off.
  peg.addComponent<audio::AudioSource>().playOnStart = true;
  auto& sparks = world.engine.createObject("Sparks").addComponent<render::ParticleSystem>();
  sparks.playOnStart = false;
  auto& scrape = peg.addComponent<ColliderSound>();
  scrape.groundSound = "sounds/scrape.wav";
  scrape.particleSystem = Ref<render::ParticleSystem>(&sparks);
  auto ground = [&](const char* name) -> physics::BoxCollider& {
    SceneObject& o = world.engine.createObject(name);
    // The tag alone makes a collider ground; the wall below goes without it and is ignored.
    o.setTag(ColliderSound::kGroundTag);
    return o.addComponent<physics::BoxCollider>();
  };
  auto& road = ground("Road");
  auto& kerb = ground("Kerb");
  auto& wall = world.engine.createObject("Wall").addComponent<physics::BoxCollider>();
  world.frame();
  audio::AudioSource& source = *scrape.audioSource;
  EXPECT_FALSE(source.playOnStart);
  ASSERT_TRUE(source.clip());
  // Starts the contact checks from silence, so a playing source can only be the work of
  // onTriggerBegin.
  source.stop();

  // The trigger methods are called directly and no physics step runs, which fixes the order of the
  // contacts.
  scrape.onTriggerBegin(wall);
  EXPECT_FALSE(scrape.isTouchingGround) << "only ground counts";
  scrape.onTriggerBegin(road);
  EXPECT_TRUE(scrape.isTouchingGround);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(sparks.isPlaying());
  source.setPitch(1.3f);
  scrape.onTriggerBegin(kerb);
  EXPECT_TRUE(source.isPlaying());
  // The road has not been left yet. The contact is a single flag and not a count of pieces, so the
  // first end stops both the sound and the sparks.
  scrape.onTriggerEnd(kerb);
  EXPECT_FALSE(scrape.isTouchingGround) << "leaving either piece ends the contact";
  EXPECT_FALSE(source.isPlaying());
  EXPECT_FALSE(sparks.isPlaying());
  // An end that arrives when the contact is already over leaves everything stopped.
  scrape.onTriggerEnd(road);
  EXPECT_FALSE(source.isPlaying());
}

TEST(ButtonSound, EachSoundCutsOffTheOtherOne) {
  BikeWorld world;
  auto& button = world.engine.createObject("Button").addComponent<ButtonSound>();
  button.buttonPressSound = loopingSource(world, "Press", "sounds/button_press.wav");
  button.buttonReleaseSound = loopingSource(world, "Release", "sounds/button_release.wav");
  world.frame();
  button.PlayButtonPressSound();
  EXPECT_TRUE(button.buttonPressSound->isPlaying());
  // No frame runs between the two calls, so the press sound has to be stopped inside this one.
  button.PlayButtonReleaseSound();
  EXPECT_FALSE(button.buttonPressSound->isPlaying()) << "a quick release cuts the press sound off";
  EXPECT_TRUE(button.buttonReleaseSound->isPlaying());
  // Compares the sources themselves: the one remembered as playing is what the next call has to
  // stop.
  EXPECT_EQ(button.currentlyPlayingSound.get(), button.buttonReleaseSound.get());
}

}  // namespace
}  // namespace openride::vehicle_fx::test
