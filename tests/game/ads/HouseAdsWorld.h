#pragma once
// An engine on the headless platform with the house adverts of the real
// services: a server on loopback serving the game's own adverts folder, the
// services client, the advertising layer over it, and preferences in a
// temporary folder. The shared adverts of the placements are dropped after
// each test, as a new run of the game would start without them.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/gui/Button.h"
#include "core/input/SystemShell.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "core/scene/Engine.h"
#include "core/services/CloudServices.h"
#include "game/ads/Interstial.h"
#include "game/ads/Rewarded.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/houseads/HouseAdsLayer.h"
#include "platform/houseads/HouseAdsScreens.h"
#include "platform/httplib/HttpServicesBackend.h"
#include "platform/png/PngPictureDecoder.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "services/ServicesServer.h"
#include "services/SqliteStore.h"
#include "tests/support/TempFolder.h"

namespace openride::ads::testing {

inline constexpr float kFrame = 1.0f / 60;

/// The machine's network as the rewarded flow asks about it, switchable; addresses are recorded.
struct TestShell : input::SystemShell {
  bool reachable = true;
  std::vector<std::string> opened;
  Result<Done> openInBrowser(const std::string& address) override {
    opened.push_back(address);
    return Result<Done>::success();
  }
  bool networkReachable() const override { return reachable; }
};

class HouseAdsWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    services::ServerOptions options;
    options.httpPort = 0;
    options.relayPort = 0;
    options.httpThreads = 2;
    options.logRequests = false;
    options.databasePath = database;
    options.advertsFolder = std::string(OPENRIDE_SOURCE_DIR) + "/content/ads";
    server = std::make_unique<services::ServicesServer>(options);
    server->start();
    connectTo(server->httpPort());
    prefs::Preferences::install(SqlitePreferenceStore::open(folder.path()));
    platform = installHeadless(engine);
    engine.setService<input::SystemShell>(&shell);
  }

  void TearDown() override {
    Interstial::forgetShared();
    Rewarded::forgetShared();
    layer.reset();
    Settings::clear();
    prefs::Preferences::install(nullptr);
  }

  /// Points the game's services client (and a new layer over it) at `port` of loopback.
  void connectTo(std::uint16_t port) {
    layer.reset();
    cloud.reset();
    backend = std::make_unique<services::HttpServicesBackend>(services::HttpServicesSettings{"127.0.0.1", port, 2, 5});
    cloud = std::make_unique<services::CloudServices>(*backend);
    layer = houseads::HouseAdsLayer::install(engine, cloud->adverts, decoder);
  }

  /// Runs frames until `done` holds or `seconds` of wall time have passed (loopback answers take real time).
  template <class Done>
  bool runUntil(Done done, double seconds = 5) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine.runFrame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  SceneObject* fullScreen() { return engine.findObject(houseads::kFullScreenName); }
  /// Presses a button of the advert on screen by its name; false when it is not there.
  bool press(const std::string& path) {
    SceneObject* o = engine.findObject(path);
    gui::Button* b = o ? o->component<gui::Button>() : nullptr;
    if (!b) return false;
    b->onClick.invoke();
    return true;
  }
  bool closeFullScreen() { return press(std::string(houseads::kFullScreenName) + "/" + houseads::kCloseName); }

  /// The counts the services hold for `unit` (zeros when it has none).
  services::AdvertCounts counts(const std::string& unit) {
    services::SqliteStore store(database);
    for (const services::AdvertCounts& c : store.advertCounts())
      if (c.unit == unit) return c;
    return {unit};
  }

  test::TempFolder folder{"adverts"};
  std::string database = folder / "services.sqlite";
  std::unique_ptr<services::ServicesServer> server;
  std::unique_ptr<services::HttpServicesBackend> backend;
  std::unique_ptr<services::CloudServices> cloud;
  Engine engine;
  std::unique_ptr<HeadlessPlatform> platform;
  TestShell shell;
  png::PngPictureDecoder decoder;
  std::unique_ptr<houseads::HouseAdsLayer> layer;
  log::Capture logged;
};

}  // namespace openride::ads::testing
