// The respawn counter on the house adverts of the real services: the cycle of
// eight, the interstitial on the fourth and the rewarded advert on the eighth,
// the counter text and the warning icon.
#include "core/gui/Text.h"
#include "core/net/NetComponent.h"
#include "game/ads/Respawn.h"
#include "tests/game/ads/HouseAdsWorld.h"

namespace openride::ads::testing {
namespace {

/// Stands in for the rider animation component, which the respawn button reaches
/// only by its registered type name and its "Respawn" operation.
class RiderController : public net::NetComponent {
 public:
  const char* typeName() const override { return Respawn::kRiderControllerType; }
  // The operation counts on this component, so a test can compare the respawns that arrived with
  // the presses it made.
  void onCreate() override { defineOperation<>("Respawn", std::function<void()>([this] { ++respawns; })); }
  int respawns = 0;
};

class RespawnTest : public HouseAdsWorld {
 protected:
  // The base set-up comes first because everything here is created in its engine. The icon and the
  // counter are children of the button and are handed to Respawn directly.
  void SetUp() override {
    HouseAdsWorld::SetUp();
    interstitial = &engine.createObject("Interstial").addComponent<Interstial>();
    rewarded = &engine.createObject("Rewarded").addComponent<Rewarded>();
    SceneObject& button = engine.createObject("respawnBtn");
    icon = &engine.createObject("icon", &button.transform());
    counter = &engine.createObject("respawnCountText", &button.transform()).addComponent<gui::Text>();
    respawn = &button.addComponent<Respawn>();
    respawn->icon = icon;
    respawn->respawnCountText = counter;
    // Both adverts have to be loaded before the first press, since one that is not ready would not
    // show on its turn. A failure here ends the test before its body runs.
    ASSERT_TRUE(runUntil([] {
      return Interstial::_interstitialAd && Rewarded::_rewardedAd && Rewarded::_rewardedAd->canShow();
    }));
  }
  // The frame after the press lets the counter text and the icon follow the new count before a
  // test reads them.
  void press() {
    respawn->RespawnPlayer();
    engine.runFrame(kFrame);
  }

  Interstial* interstitial = nullptr;
  Rewarded* rewarded = nullptr;
  SceneObject* icon = nullptr;
  gui::Text* counter = nullptr;
  Respawn* respawn = nullptr;
};

TEST_F(RespawnTest, WithoutALocalRiderAPressDoesNothing) {
  press();
  // With no rider to respawn the press is not counted either, so it does not bring an advert
  // nearer.
  EXPECT_EQ(respawn->respawnCount, 0);
  EXPECT_EQ(counter->getText(), "Respawn Count: 0");
}

TEST_F(RespawnTest, TheFourthRespawnShowsTheInterstitialAndTheEighthTheRewardedAdvert) {
  RiderController& rider = engine.createObject("Rider").addComponent<RiderController>();
  engine.runFrame(kFrame);
  // Three presses stop one short of the interstitial: the icon is up, but nothing covers the
  // screen yet.
  for (int i = 1; i <= 3; ++i) press();
  EXPECT_EQ(counter->getText(), "Respawn Count: 3");
  EXPECT_TRUE(icon->isActiveOwn()) << "the warning before the advert";
  EXPECT_EQ(fullScreen(), nullptr);

  press();
  EXPECT_TRUE(logged.contains("Respawn chamado 4 vezes."));
  EXPECT_FALSE(icon->isActiveOwn());
  ASSERT_NE(fullScreen(), nullptr) << "the interstitial shows on the fourth";
  // The interstitial has to outlast its countdown and be closed here, or the check after the
  // seventh press would find it still on screen.
  engine.runFor(3.1f, kFrame);
  ASSERT_TRUE(closeFullScreen());
  engine.runFrames(2, kFrame);

  for (int i = 5; i <= 7; ++i) press();
  EXPECT_EQ(counter->getText(), "Respawn Count: 7");
  EXPECT_EQ(fullScreen(), nullptr);
  int selected = 0;
  rewarded->select.addListener([&] { ++selected; });
  // The count reaches 8, is logged and goes back to 0 within this one press, so the text never
  // gets to stay at 8.
  press();
  EXPECT_TRUE(logged.contains("Respawn chamado 8 vezes."));
  EXPECT_EQ(counter->getText(), "Respawn Count: 0") << "the eighth starts a new cycle";
  ASSERT_NE(fullScreen(), nullptr) << "the rewarded advert shows on the eighth";
  // The presses that bring an advert respawn the rider too, so all eight arrive.
  EXPECT_EQ(rider.respawns, 8);
  engine.runFor(5.2f, kFrame);
  EXPECT_EQ(selected, 0) << "this path does not raise the reward hook";
  // Eight is also a multiple of four, but the message of the fourth must not come again on the
  // eighth.
  EXPECT_EQ(logged.count("Respawn chamado 4 vezes."), 1u);
  // The impressions are reported to the services in their own time, so both are waited for.
  ASSERT_TRUE(runUntil([&] { return counts("openride-interstitial").impressions == 1 &&
                                    counts("openride-rewarded").impressions == 1; }));
}

TEST_F(RespawnTest, ResettingTheCountAtThreeHidesTheIconAndRestartsTheCycle) {
  engine.createObject("Rider").addComponent<RiderController>();
  engine.runFrame(kFrame);
  for (int i = 1; i <= 3; ++i) press();
  ASSERT_TRUE(icon->isActiveOwn());
  // The reset is called by its operation name, and the assertion stops the test if the call does
  // not go through.
  ASSERT_TRUE(respawn->callOperation("zeraRespawn"));
  engine.runFrame(kFrame);
  EXPECT_FALSE(icon->isActiveOwn());
  // The count starts again from 0, so it takes four presses to reach the interstitial.
  for (int i = 1; i <= 4; ++i) press();
  EXPECT_TRUE(logged.contains("Respawn chamado 4 vezes."));
  EXPECT_NE(fullScreen(), nullptr);
}

}  // namespace
}  // namespace openride::ads::testing
