// The banner, interstitial and rewarded placements against the real house
// adverts on loopback: what each shows and when, what they log, the events
// they raise, and that no fill or unreachable services only end in the
// failure events while the game plays on.
#include <algorithm>

#include "game/ads/Banner.h"
#include "game/ui/OptionsMenu.h"
#include "tests/game/ads/HouseAdsWorld.h"

namespace openride::ads::testing {
namespace {

using log::Level;

// Plays each placement on an engine that the tests step themselves, and reads the outcome from the
// log, the full-screen object on screen and the request counts kept by the services. The
// interstitial and the rewarded advert sit in static members of Interstial and Rewarded, so they
// outlast the component that loaded them, and a test that needs a fresh start within its body
// calls forgetShared. Loads and reports finish some frames after they are asked for, so a check
// that depends on one first waits with runUntil.
class PlacementsTest : public HouseAdsWorld {
 protected:
  // Every call makes a new scene object, so a test may hold several placements of one type. To
  // remove one, the test destroys its object through the engine.
  template <class Placement>
  Placement& place(const char* name = "Placement") {
    return engine.createObject(name).addComponent<Placement>();
  }
  // The static pointer is tested first because it is null until a load has succeeded. canShow then
  // tells a fresh advert from one that has already been shown.
  bool interstitialReady() { return Interstial::_interstitialAd && Interstial::_interstitialAd->canShow(); }
  bool rewardedReady() { return Rewarded::_rewardedAd && Rewarded::_rewardedAd->canShow(); }
  /// Banners on screen: the picture buttons under a banner canvas.
  int bannersShown() {
    // A button without a parent is skipped, and the comparison adds 1 for a banner and 0 for any
    // other button.
    int n = 0;
    for (gui::Button* b : engine.findAll<gui::Button>()) {
      Transform* parent = b->object().transform().parent();
      n += parent && parent->object().name() == houseads::kBannerName;
    }
    return n;
  }
};

TEST_F(PlacementsTest, AShowRequestBeforeAnyLoadStartsOneAndShowsNothing) {
  Interstial& interstitial = place<Interstial>();
  interstitial.ShowInterstitialAd();  // before its start-up: nothing loaded, nothing asked for yet
  EXPECT_TRUE(logged.contains("O anúncio intersticial ainda não está pronto."));
  EXPECT_TRUE(logged.contains("Carregando o anúncio intersticial."));
  // The load started by the early request has to finish, yet becoming ready must not put the
  // advert on screen: the earlier request is not remembered.
  ASSERT_TRUE(runUntil([&] { return interstitialReady(); }));
  EXPECT_EQ(fullScreen(), nullptr);
  // Its start-up finds the load started and does not ask again.
  EXPECT_EQ(counts("openride-interstitial").requests, 1);
  EXPECT_EQ(logged.count("Carregando o anúncio intersticial."), 1u);
}

TEST_F(PlacementsTest, AShownInterstitialRaisesItsEventsAndIsReplacedWhenClosed) {
  Interstial& interstitial = place<Interstial>();
  // One list for all the events keeps their order, so the comparison below fails on a wrong
  // sequence as well as on a missing event.
  std::vector<std::string> events;
  interstitial.OnAdFullScreenContentOpened.addListener([&] { events.push_back("opened"); });
  interstitial.OnAdImpressionRecorded.addListener([&] { events.push_back("impression"); });
  interstitial.OnAdPaid.addListener([&](const AdvertValue&) { events.push_back("paid"); });
  interstitial.OnAdClicked.addListener([&] { events.push_back("clicked"); });
  interstitial.OnAdFullScreenContentClosed.addListener([&] { events.push_back("closed"); });
  ASSERT_TRUE(runUntil([&] { return interstitialReady(); }));
  EXPECT_TRUE(logged.contains("ADS INITIALIZED!!!!!"));
  EXPECT_TRUE(logged.contains("Anúncio intersticial carregado com resposta : house advert"));
  // Holding a shared pointer keeps the first advert alive after its replacement, so it can still
  // be compared and asked whether it can show.
  const std::shared_ptr<InterstitialAdvert> first = Interstial::_interstitialAd;

  interstitial.ShowInterstitialAd();
  ASSERT_TRUE(runUntil([&] { return events.size() == 3; }));
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid"}));
  ASSERT_NE(fullScreen(), nullptr);
  EXPECT_FALSE(closeFullScreen()) << "the close button waits for the countdown";
  ASSERT_TRUE(press(std::string(houseads::kFullScreenName) + "/" + houseads::kPictureName));
  ASSERT_EQ(shell.opened.size(), 1u);
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test.
  EXPECT_EQ(shell.opened[0].rfind("https://openride.example/", 0), 0u);

  // 3.1 s of game time outlasts the countdown, so the close that was refused above now succeeds.
  engine.runFor(3.1f, kFrame);
  ASSERT_TRUE(closeFullScreen());
  // Readiness alone could be met by the old advert; the comparison makes the wait last until
  // another one has taken its place.
  ASSERT_TRUE(runUntil([&] { return interstitialReady() && Interstial::_interstitialAd != first; }));
  EXPECT_EQ(events.back(), "closed");
  EXPECT_EQ(fullScreen(), nullptr);
  EXPECT_FALSE(first->canShow()) << "the shown advert is destroyed, not kept for another show";
  // The click report reaches the services in its own time, so the counts are read only once it has
  // arrived. Two requests are the first load and the replacement; the replacement was never shown,
  // hence one impression.
  ASSERT_TRUE(runUntil([&] { return counts("openride-interstitial").clicks == 1; }));
  const services::AdvertCounts c = counts("openride-interstitial");
  EXPECT_EQ(c.requests, 2);
  EXPECT_EQ(c.impressions, 1);
}

TEST_F(PlacementsTest, TheSharedAdvertsOutliveTheirPlacementsAndReachTheOnesOfTheNextScene) {
  SceneObject& first = engine.createObject("FirstScene");
  first.addComponent<Interstial>();
  first.addComponent<Rewarded>();
  ASSERT_TRUE(runUntil([&] { return interstitialReady() && rewardedReady(); }));
  // The first placements are destroyed and a frame is run before the next ones exist, so only the
  // static adverts link the two scenes.
  engine.destroy(first);
  engine.runFrame(kFrame);

  SceneObject& next = engine.createObject("NextScene");
  Interstial& interstitial = next.addComponent<Interstial>();
  next.addComponent<Rewarded>();
  int closed = 0;
  interstitial.OnAdFullScreenContentClosed.addListener([&] { ++closed; });
  // Ten frames give the new start-ups time to send a request if they were going to; both counts
  // must stay at the 1 of the first scene.
  engine.runFrames(10, kFrame);
  EXPECT_EQ(counts("openride-interstitial").requests, 1) << "a later start-up does not load again";
  EXPECT_EQ(counts("openride-rewarded").requests, 1);

  interstitial.ShowInterstitialAd();
  ASSERT_TRUE(runUntil([&] { return fullScreen() != nullptr; }));
  engine.runFor(3.1f, kFrame);
  ASSERT_TRUE(closeFullScreen());
  ASSERT_TRUE(runUntil([&] { return closed == 1 && interstitialReady(); }))
      << "the advert loaded in the first scene closes into the placement of this one, which loads the next";
  EXPECT_EQ(counts("openride-interstitial").requests, 2);
}

TEST_F(PlacementsTest, ARewardedAdvertClosedEarlyGivesNothingAndAWatchedOneSelectsOnce) {
  Rewarded& rewarded = place<Rewarded>();
  int selected = 0;
  rewarded.select.addListener([&] { ++selected; });
  ASSERT_TRUE(runUntil([&] { return rewardedReady(); }));

  // With an advert ready, LoadAD shows it.
  rewarded.LoadAD();
  ASSERT_TRUE(runUntil([&] { return fullScreen() != nullptr; }));
  engine.runFor(2.0f, kFrame);  // less than its 5 s
  ASSERT_TRUE(closeFullScreen()) << "a rewarded advert may be closed at any time";
  ASSERT_TRUE(runUntil([&] { return rewardedReady(); }));
  // 2 s watched and 4 s more make 6 s, past the 5 s of the advert, so a countdown that ran on
  // after closing would have given the reward by now.
  engine.runFor(4.0f, kFrame);
  EXPECT_EQ(selected, 0);

  rewarded.LoadAD();
  ASSERT_TRUE(runUntil([&] { return fullScreen() != nullptr; }));
  engine.runFor(5.2f, kFrame);
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(logged.contains("Rewarded ad rewarded the user. Type: recompensa, amount: 1."));
  ASSERT_TRUE(closeFullScreen());
  // The reward came while the advert was still open; this extra second shows that closing it does
  // not give a second one.
  engine.runFor(1.0f, kFrame);
  EXPECT_EQ(selected, 1);
  // Both showings count as impressions, but only the watched one as a reward.
  ASSERT_TRUE(runUntil([&] { return counts("openride-rewarded").rewards == 1; }));
  EXPECT_EQ(counts("openride-rewarded").impressions, 2);
}

TEST_F(PlacementsTest, WithoutAnAdvertTheRewardComesAfterTheAttemptsOrAtOnceOffline) {
  // The unit is set before the placement exists, so its very first load already asks for the unit
  // without adverts.
  Settings::set(Rewarded::kUnitSetting, "openride-empty");
  Rewarded& rewarded = place<Rewarded>();
  int selected = 0;
  rewarded.select.addListener([&] { ++selected; });
  // Waiting for the first failure makes sure that LoadAD below finds no advert and no answer still
  // on its way.
  ASSERT_TRUE(runUntil([&] { return logged.contains("Rewarded ad failed to load an ad with error : "); }));

  shell.reachable = false;
  // No frame runs between this call and the check, so the reward must be given inside the call.
  rewarded.LoadAD();
  EXPECT_EQ(selected, 1) << "offline, the reward is given at once";

  shell.reachable = true;
  rewarded.LoadAD();
  // 1.9 s falls just short of the last attempt, and with the next 0.3 s the total of 2.2 s is just
  // past it.
  engine.runFor(1.9f, kFrame);
  EXPECT_EQ(selected, 1);
  engine.runFor(0.3f, kFrame);
  EXPECT_EQ(selected, 2) << "after the 21st failed attempt, about 2 s of game time";

  // Paused, the attempts do not advance.
  rewarded.LoadAD();
  engine.time().setScale(0);
  // 3 s is longer than all the attempts take together, so a counter that ignored the pause would
  // give the third reward here.
  engine.runFor(3.0f, kFrame);
  EXPECT_EQ(selected, 2);
  engine.time().setScale(1);
  engine.runFor(2.2f, kFrame);
  EXPECT_EQ(selected, 3);
}

TEST_F(PlacementsTest, NoFillAndUnreachableServicesEndInTheFailureEventsAndNothingWaits) {
  struct Case {
    const char* name;
    bool unreachable;
    const char* reason;
  } cases[] = {{"no fill", false, "no fill"}, {"services unreachable", true, "cannot reach the services"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The static adverts and the log survive from one case to the next. Without clearing them, the
    // second case could pass on the messages of the first.
    Interstial::forgetShared();
    Rewarded::forgetShared();
    logged.clear();
    if (c.unreachable) {
      connectTo(1);  // nothing listens on port 1 of loopback
    } else {
      Settings::set(Interstial::kUnitSetting, "openride-empty");
      Settings::set(Rewarded::kUnitSetting, "openride-empty");
    }
    Interstial& interstitial = place<Interstial>();
    Rewarded& rewarded = place<Rewarded>();
    std::string failedToLoad;
    rewarded.OnAdFailedToLoad.addListener([&](const std::string& e) { failedToLoad = e; });
    ASSERT_TRUE(runUntil([&] { return !failedToLoad.empty(); }));
    EXPECT_NE(failedToLoad.find(c.reason), std::string::npos) << failedToLoad;
    ASSERT_TRUE(runUntil([&] { return logged.contains("anúncio intersticial falhou ao carregar um anúncio with error : "); }));
    EXPECT_TRUE(logged.contains(c.reason, Level::Error));

    interstitial.ShowInterstitialAd();
    // With nothing loaded the call reports false at once, and the frames after it would reveal an
    // advert that came up late.
    EXPECT_FALSE(rewarded.ShowRewardedAd());
    engine.runFrames(5, kFrame);
    EXPECT_EQ(fullScreen(), nullptr);
    EXPECT_TRUE(logged.contains("O anúncio intersticial ainda não está pronto."));
    // The listener holds a reference to failedToLoad, which ends with this pass of the loop, so
    // the placements are destroyed before that.
    engine.destroy(interstitial.object());
    engine.destroy(rewarded.object());
    engine.runFrame(kFrame);
  }
}

TEST_F(PlacementsTest, TheConsentChoiceGoesWithEveryRequest) {
  bool signedIn = false;
  // The services keep the last advert served under a player's id, so the test needs a signed-in
  // player before it can look for a record.
  cloud->signIn.signInAnonymously().then([&](const Result<Done>& r) { signedIn = r.ok(); });
  ASSERT_TRUE(runUntil([&] { return signedIn; }));
  const std::string player = cloud->signIn.playerId();
  struct Case {
    int npa;
    bool playerRecorded;
  } cases[] = {{1, false}, {0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.npa);
    Interstial::forgetShared();
    // Overwrites the record with an empty advert, so that what is read below comes from this case.
    // Otherwise the last case, with npa at 1, would still find the advert recorded by the one
    // before it with npa at 0.
    services::SqliteStore(database).rememberAdvertServed(player, "openride-interstitial", "", 0);
    prefs::Preferences::setInt("npa", c.npa);
    place<Interstial>();
    ASSERT_TRUE(runUntil([&] { return interstitialReady(); }));
    const std::string recorded = services::SqliteStore(database).lastAdvertServed(player, "openride-interstitial");
    EXPECT_EQ(!recorded.empty(), c.playerRecorded) << recorded;
  }
}

TEST_F(PlacementsTest, EachBannerRequestDestroysTheViewBeforeANewOneLoads) {
  Banner& banner = place<Banner>();
  banner.bannerPosition = AdvertPosition::TopRight;
  ASSERT_TRUE(runUntil([&] { return bannersShown() == 1; }));
  EXPECT_TRUE(logged.contains("Loading Banner Ad"));

  // The two focus changes bring two more requests. With the first view that makes 3 fills and, as
  // the last view stays, 2 destroyed ones.
  engine.setFocus(false);
  engine.setFocus(true);
  // The answers arrive in their own time; at no frame may two views be up at once.
  int most = 0;
  // Besides testing for the end, each poll records the highest number of banners seen, so a brief
  // overlap between two views is not missed.
  auto settled = [&] {
    most = std::max(most, bannersShown());
    return counts("openride-banner").fills == 3 && logged.count("Destroying banner ad") == 2u;
  };
  ASSERT_TRUE(runUntil(settled));
  // The condition is never true, so this runs for its whole time and goes on sampling for a late
  // second view; its result is of no interest.
  runUntil([&] { settled(); return false; }, 0.3);
  ASSERT_TRUE(runUntil([&] { most = std::max(most, bannersShown()); return bannersShown() == 1; }));
  EXPECT_EQ(most, 1) << "each new view destroyed the one before";
  EXPECT_EQ(logged.count("Destroying banner ad"), 2u);

  // Destroying the placement must take its view along, which gives the third message.
  engine.destroy(banner.object());
  engine.runFrames(2, kFrame);
  EXPECT_EQ(bannersShown(), 0);
  EXPECT_EQ(logged.count("Destroying banner ad"), 3u);
}

TEST_F(PlacementsTest, TheOptionsPanelTakesTheBannerOffWhileItShowsAndItsResetShowsAnInterstitial) {
  place<Banner>("Banner");
  place<Interstial>("Interstial");
  SceneObject& panel = engine.createObject("configuraçao");
  auto& options = engine.createObject("MenuLogic").addComponent<ui::OptionsMenu>();
  options.configuracao = &panel;
  // Both must be up first: a banner for the panel to take off, and a loaded interstitial for the
  // reset to show.
  ASSERT_TRUE(runUntil([&] { return bannersShown() == 1 && interstitialReady(); }));

  options.Configabrir();
  engine.runFrames(2, kFrame);
  EXPECT_EQ(bannersShown(), 0);
  // The panel must be hidden as soon as the call returns, while the banner may take some frames to
  // come back.
  options.RESETT();
  EXPECT_FALSE(panel.isActiveOwn());
  ASSERT_TRUE(runUntil([&] { return bannersShown() == 1; }));
  EXPECT_NE(fullScreen(), nullptr);
}

}  // namespace
}  // namespace openride::ads::testing
