// What the placements do when the advertising layer itself fails, which the
// house adverts cannot be made to do: a layer that does not initialise and
// loads nothing. And with no layer at all (the services switched off) the
// adverts are off without an error. Either way the game plays on.
#include <gtest/gtest.h>

#include "core/ads/AdvertLayer.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/ads/Banner.h"
#include "game/ads/Interstial.h"
#include "game/ads/Rewarded.h"

namespace openride::ads {
namespace {

constexpr float kFrame = 1.0f / 60;

/// A layer whose start fails and whose every load fails with the same reason, on a later frame.
class BrokenLayer : public AdvertLayer {
 public:
  static constexpr const char* kReason = "the advertising layer did not start";
  void initialise(std::function<void(const InitialisationStatus&)> done) override {
    Engine::current().completions()->post([done] { done(InitialisationStatus{false, kReason}); });
  }
  std::shared_ptr<BannerView> createBanner(const std::string&, AdvertSize, AdvertPosition) override {
    ++banners;
    return nullptr;
  }
  void loadInterstitial(const std::string&, const AdvertRequest&, AdvertLoaded<InterstitialAdvert> done) override {
    Engine::current().completions()->post([done] { done(nullptr, AdvertError{kReason}); });
  }
  void loadRewarded(const std::string&, const AdvertRequest&, AdvertLoaded<RewardedAdvert> done) override {
    Engine::current().completions()->post([done] { done(nullptr, AdvertError{kReason}); });
  }
  int banners = 0;
};

class AdvertLayerFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override { prefs::Preferences::install(nullptr); }
  void TearDown() override {
    Interstial::forgetShared();
    Rewarded::forgetShared();
  }
  void placeAll() {
    SceneObject& o = engine.createObject("Adverts");
    o.addComponent<Banner>();
    o.addComponent<Interstial>();
    rewarded = &o.addComponent<Rewarded>();
    rewarded->OnAdFailedToLoad.addListener([this](const std::string& e) { failures.push_back(e); });
  }

  Engine engine;
  log::Capture logged;
  Rewarded* rewarded = nullptr;
  std::vector<std::string> failures;
};

TEST_F(AdvertLayerFailuresTest, ALayerThatFailsToStartIsReportedAndNothingShows) {
  BrokenLayer layer;
  engine.setService<AdvertLayer>(&layer);
  placeAll();
  engine.runFrames(3, kFrame);
  EXPECT_FALSE(logged.contains("ADS INITIALIZED!!!!!"));
  EXPECT_EQ(logged.count(BrokenLayer::kReason), 5u) << "three start-ups and two failed loads";
  EXPECT_TRUE(logged.contains("anúncio intersticial falhou ao carregar um anúncio with error : ", log::Level::Error));
  EXPECT_EQ(failures, std::vector<std::string>{BrokenLayer::kReason});
  EXPECT_EQ(layer.banners, 2) << "a view that could not be made is asked for once more";
  EXPECT_FALSE(rewarded->ShowRewardedAd());
  engine.runFrames(3, kFrame);
  engine.setService<AdvertLayer>(nullptr);
}

TEST_F(AdvertLayerFailuresTest, WithoutALayerTheAdvertsAreOffWithoutAnError) {
  placeAll();
  engine.runFrames(3, kFrame);
  EXPECT_TRUE(logged.contains("adverts are off"));
  EXPECT_TRUE(logged.texts(log::Level::Warn).empty());
  EXPECT_TRUE(failures.empty());
  int selected = 0;
  rewarded->select.addListener([&] { ++selected; });
  rewarded->LoadAD();
  engine.runFor(2.5f, kFrame);
  EXPECT_EQ(selected, 1) << "no advert to show: the reward comes after the attempts";
}

}  // namespace
}  // namespace openride::ads
