// The rider's signals and brake light over a real session on loopback UDP:
// the host rides the bike, a client's copy flashes its own lamps from the
// replicated flags, and a signal switched off goes dark on the copy at once;
// the siren likewise.
#include <gtest/gtest.h>

#include "core/audio/AudioSource.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/prefs/Preferences.h"
#include "game/controls/MobileButtonHandler.h"
#include "game/vehicle_fx/AudioSystem.h"
#include "game/vehicle_fx/SirenSystem.h"
#include "game/vehicle_fx/corteEscapamento.h"
#include "tests/game/bike/LoopbackPeers.h"
#include "tests/game/vehicle_fx/LampProbe.h"

namespace openride::vehicle_fx::test {
namespace {

using bike::test::connect;
using bike::test::Peer;
using bike::test::runUntil;
using bike::test::spawnMoto;

PiscaAlertaSetasSystem* signalsOf(Peer& p) { return p.world.engine.findFirst<PiscaAlertaSetasSystem>(); }

TEST(MirrorFlags, AClientsCopyFlashesTheSignalsAndBrakeLightTheHostSets) {
  prefs::Preferences::install(nullptr);
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));

  ASSERT_TRUE(spawnMoto(host, client));
  ASSERT_TRUE(runUntil(host, client, [&] { return signalsOf(client)->started(); }));
  PiscaAlertaSetasSystem& ridden = *signalsOf(host);
  PiscaAlertaSetasSystem& copy = *signalsOf(client);
  ASSERT_TRUE(ridden.isOwner());
  ASSERT_FALSE(copy.isOwner());
  SceneObject& copyBike = copy.object();

  // The copy's buttons do nothing: only the owner writes the flags.
  client.world.engine.makeCurrent();
  copy.ActivateSetaDireita();
  EXPECT_FALSE(copy.right.value());

  host.world.engine.makeCurrent();
  ridden.ActivateSetaEsquerda();
  EXPECT_TRUE(runUntil(host, client, [&] { return signalLamps(copyBike) == kLeftLit; }))
      << "the copy never lit its left lamps; left = " << copy.left.value();
  EXPECT_FALSE(copy.right.value());

  host.world.engine.makeCurrent();
  ridden.ActivatePiscaAlerta();
  EXPECT_TRUE(runUntil(host, client, [&] { return copy.piscaAlerta.value() && !copy.left.value(); }));
  EXPECT_EQ(signalLamps(copyBike), kDark) << "switching the left signal off darkened the copy at once";
  EXPECT_TRUE(runUntil(host, client, [&] { return signalLamps(copyBike) == kAllLit; }));

  host.world.engine.makeCurrent();
  ridden.ActivatePiscaAlerta();
  EXPECT_TRUE(runUntil(host, client, [&] { return !copy.piscaAlerta.value(); }));
  EXPECT_EQ(signalLamps(copyBike), kDark);

  host.world.engine.makeCurrent();
  ridden.luzDeFreio = true;
  EXPECT_TRUE(runUntil(host, client, [&] { return lampGlows(copyBike, "TailLight"); }))
      << "the brake light never reached the copy";
  host.world.engine.makeCurrent();
  ridden.luzDeFreio = false;
  EXPECT_TRUE(runUntil(host, client, [&] { return !lampGlows(copyBike, "TailLight"); }));

  // The siren: the copy sounds one of its own candidates and swaps its lamps; off silences it.
  SirenSystem& hostSiren = *ridden.object().component<SirenSystem>();
  SirenSystem& copySiren = *copyBike.component<SirenSystem>();
  auto copySounding = [&] {
    int n = 0;
    for (const Ref<audio::AudioSource>& s : copySiren.sirenSounds) n += s->isPlaying() ? 1 : 0;
    return n;
  };
  auto copySirenLit = [&] {
    const auto& m = copySiren.sirenMesh->materials();
    return m[0]->hasKeyword("_EMISSION") || m[1]->hasKeyword("_EMISSION");
  };
  host.world.engine.makeCurrent();
  hostSiren.StartStopSiren();
  ASSERT_TRUE(runUntil(host, client, [&] { return copySiren.sirenActive.value(); })) << "the siren never reached the copy";
  EXPECT_EQ(copySounding(), 1);
  EXPECT_TRUE(runUntil(host, client, copySirenLit)) << "the copy's siren lamps never lit";
  host.world.engine.makeCurrent();
  hostSiren.StartStopSiren();
  ASSERT_TRUE(runUntil(host, client, [&] { return !copySiren.sirenActive.value(); }));
  EXPECT_EQ(copySounding(), 0);
  EXPECT_FALSE(copySirenLit());
}

// The engine's voice: the rider's cut held on the host is heard on the client's copy, whose exhaust heats
// from the same replicated flag.
TEST(MirrorFlags, AClientsCopyHearsTheCutAndItsExhaustHeats) {
  prefs::Preferences::install(nullptr);
  Peer host;
  Peer client;
  ASSERT_TRUE(connect(host, client));
  host.world.engine.makeCurrent();
  auto& cut = host.world.engine.createObject(AudioSystem::kCutButton).addComponent<controls::MobileButtonHandler>();
  cut.direction = 1;
  ASSERT_TRUE(spawnMoto(host, client));
  auto soundsOf = [](Peer& p) { return p.world.engine.findFirst<AudioSystem>(); };
  ASSERT_TRUE(runUntil(host, client, [&] { return soundsOf(client) && soundsOf(client)->started(); }));
  AudioSystem& copy = *soundsOf(client);
  ASSERT_FALSE(copy.isOwner());
  EXPECT_EQ(copy.corteBtn.get(), nullptr) << "a copy takes no screen buttons";

  host.world.engine.makeCurrent();
  cut.OnPointerDown();
  ASSERT_TRUE(runUntil(host, client, [&] { return copy.corte->isPlaying(); })) << "the copy never heard the cut";
  auto* exhaust = copy.object().componentInSubtree<corteEscapamento>();
  ASSERT_NE(exhaust, nullptr);
  EXPECT_TRUE(runUntil(host, client, [&] { return exhaust->particle->isActiveOwn(); }, 7.0))
      << "the copy's exhaust never smoked";
  host.world.engine.makeCurrent();
  cut.OnPointerUp();
  EXPECT_TRUE(runUntil(host, client, [&] { return !copy.corte->isPlaying() && !exhaust->particle->isActiveOwn(); }));
}

}  // namespace
}  // namespace openride::vehicle_fx::test
