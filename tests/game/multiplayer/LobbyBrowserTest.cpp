// The menu's rooms page against the real services: rows newest first with
// their counts and versions, another version tinted red and not joinable, the
// join and host actions' preferences; and the name and version rules.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/gui/Image.h"
#include "core/gui/Text.h"
#include "core/input/Application.h"
#include "core/services/CloudServices.h"
#include "game/multiplayer/LobbyBrowserRules.h"
#include "game/multiplayer/MultiplayerManager.h"
#include "game/multiplayer/ServerPanelManager.h"
#include "platform/httplib/HttpServicesBackend.h"
#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"
#include "tests/support/GameContentWorld.h"

namespace openride::multiplayer::test {
namespace {

using Json = nlohmann::json;

// With the marker at the end, eleven letters pass and twelve do not, and the marker alone counts
// as an empty name. A space or an accented letter is refused, while colons and brackets pass. The
// last case shows that the marker is not required.
TEST(LobbyBrowserRules, RoomNamesAsTypedWithTheInputsEndMarker) {
  const std::string end = kInputEndMarker;
  struct Case {
    std::string name;
    bool accepted;
  } cases[] = {
      {"a" + end, true},             {"Sala1" + end, true},       {"abcdefghijk" + end, true},
      {"abcdefghijkl" + end, false}, {"" + end, false},           {"Sala 1" + end, false},
      {"S\xC3\xA1la" + end, false},  {"a:b[c]" + end, true},      {"ab", true},
  };
  for (const Case& c : cases) EXPECT_EQ(roomNameAccepted(c.name), c.accepted) << c.name;
}

// The room's version comes first, this build's second. Parts compare as numbers: 10 is above 9,
// though as text "1.2.10" would sort before "1.2.9". A "dev" on either side, in any letter case,
// or a part that is not a number gives false.
TEST(LobbyBrowserRules, ANewerRoomVersionFlagsThisBuildOutdated) {
  EXPECT_TRUE(roomIsNewer("1.2.10", "1.2.9"));
  EXPECT_FALSE(roomIsNewer("1.2.9", "1.2.10"));
  EXPECT_FALSE(roomIsNewer("1.2.9", "1.2.9"));
  EXPECT_FALSE(roomIsNewer("dev", "0.1"));
  EXPECT_FALSE(roomIsNewer("9.9", "DeV"));
  EXPECT_FALSE(roomIsNewer("1.2-beta", "1.0"));
}

class LobbyBrowserTest : public ::testing::Test, protected openride::test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override {
    ASSERT_TRUE(sceneListRegistered);
    ASSERT_TRUE(server.started()) << server.log();
    services::HttpServicesSettings settings;
    settings.port = server.httpPort();
    backend = std::make_unique<services::HttpServicesBackend>(settings);
    cloud = std::make_unique<services::CloudServices>(*backend);
    engine.setService<services::CloudServices>(cloud.get());
    auto signedIn = cloud->signIn.signInAnonymously();
    ASSERT_TRUE(runUntil([&] { return signedIn.done(); })) << "sign-in never completed";
    ASSERT_TRUE(signedIn.result().ok()) << signedIn.result().message();
  }
  // The engine belongs to the base class and outlives `cloud`, so its pointer is cleared before
  // the members are destroyed.
  void TearDown() override { engine.setService<services::CloudServices>(nullptr); }

  // Runs a frame before each check, so `done` sees the state after at least one frame. The short
  // sleep leaves the services process time to answer; at the deadline the result is false.
  bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      engine.runFrame(1.0f / 60);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  Json room(const std::string& name, const std::string& version) {
    return host.createLobby(name, 4, false,
                            {{"VERSION", {{"value", version}, {"visibility", "public"}, {"index", "none"}}}});
  }

  // Declaration order matters: `host` takes its port from `server`, and `cloud` refers to
  // `*backend`. Destruction runs in reverse, so each goes before what it depends on.
  services::testing::ServerProcess server;
  services::testing::ServicesClient host{server.httpPort()};
  std::unique_ptr<services::HttpServicesBackend> backend;
  std::unique_ptr<services::CloudServices> cloud;
};

TEST_F(LobbyBrowserTest, RowsNewestFirstWithCountVersionAndOnlyTheSameVersionJoins) {
  host.signIn();
  const Json same = room("Mesma", input::Application::version());
  // The pause keeps the two creation times apart, so that newest first has one right answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const Json other = room("Antiga", "0.0.1");
  ASSERT_TRUE(engine.scenes().loadNow("1Menu").ok());
  MultiplayerManager* browser = engine.findFirst<MultiplayerManager>(true);
  ASSERT_NE(browser, nullptr);
  // The rooms page may start hidden, which is why the search above includes inactive objects and
  // its parent is switched on before the refresh.
  browser->object().transform().parent()->object().setActive(true);
  engine.runFrame(1.0f / 60);
  ASSERT_TRUE(browser->callOperation("Refresh").ok());
  Transform& rows = browser->ContentParent->transform();
  ASSERT_TRUE(runUntil([&] { return rows.childCount() == 2; })) << rows.childCount() << " rows";
  // One more frame after the rows appear, so they can fill in their texts and colours before these
  // are read.
  engine.runFrame(1.0f / 60);

  auto* newest = rows.child(0)->object().component<ServerPanelManager>();
  auto* older = rows.child(1)->object().component<ServerPanelManager>();
  ASSERT_TRUE(newest && older);
  EXPECT_EQ(newest->lobby.name, "Antiga");
  EXPECT_EQ(older->lobby.name, "Mesma");
  // The room's creator is its only player, out of the four places asked for in room().
  EXPECT_EQ(newest->PlayerCount->componentInSubtree<gui::Text>(true)->text, "1/4");
  EXPECT_EQ(newest->Version->text, "v0.0.1");
  EXPECT_EQ(newest->component<gui::Image>()->color, (Color{1, 0, 0, 1})) << "another version is tinted red";
  EXPECT_NE(older->component<gui::Image>()->color, (Color{1, 0, 0, 1}));

  // 2 is neither the 0 that hosting stores nor the 1 that joining stores, so a change would show
  // that Join() went ahead.
  prefs::Preferences::setInt("Mode", 2);
  newest->Join();
  EXPECT_EQ(prefs::Preferences::getInt("Mode", 2), 2) << "a room of another version is not joined";
  older->Join();
  EXPECT_EQ(prefs::Preferences::getInt("Mode", 2), 1);
  // The identifier must be that of the row joined, the second one, and not of the newest.
  EXPECT_EQ(prefs::Preferences::getString("ID"), same["id"].get<std::string>());
  EXPECT_TRUE(engine.scenes().hasPendingLoad()) << "joining loads the city";
  (void)other;
}

TEST_F(LobbyBrowserTest, HostStoresTheRoomOrShowsTheWarning) {
  ASSERT_TRUE(engine.scenes().loadNow("1Menu").ok());
  MultiplayerManager* browser = engine.findFirst<MultiplayerManager>(true);
  ASSERT_NE(browser, nullptr);
  browser->object().transform().parent()->object().setActive(true);
  engine.runFrame(1.0f / 60);
  // The space breaks the name rule, so Host() shows the warning and starts no load. That is
  // checked before the second try, so the pending load at the end can only come from the accepted
  // name.
  browser->ServerName->text = "Sala 1";
  browser->Host();
  EXPECT_TRUE(browser->warning->isActiveOwn());
  EXPECT_FALSE(engine.scenes().hasPendingLoad());
  browser->ServerName->text = "Sala1";
  browser->Host();
  EXPECT_EQ(prefs::Preferences::getInt("Mode", -1), 0);
  // The field was set without the end marker, yet the stored name carries it: Host() adds it.
  EXPECT_EQ(prefs::Preferences::getString("LobbyName"), std::string("Sala1") + kInputEndMarker);
  EXPECT_GT(prefs::Preferences::getInt("LobbyMaxPlayers", 0), 1);
  EXPECT_TRUE(engine.scenes().hasPendingLoad());
}

}  // namespace
}  // namespace openride::multiplayer::test
