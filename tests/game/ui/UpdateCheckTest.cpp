// The update check against the real services on loopback (their store page
// is a version document), through libcurl: an outdated install shows the
// notice and opens the store, an up-to-date one does not, a reply that is
// not our version document and an unreachable store change nothing, and the
// menu runs its frames meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/gui/Text.h"
#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/reflect/Settings.h"
#include "game/ui/UpdateChecker.h"
#include "game/ui/VersionDisplay.h"
#include "platform/curl/CurlWebClient.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/services/ServerProcess.h"

namespace openride::ui {
namespace {

// Sent as the last part of the store address and compared with the package line of the reply.
constexpr const char* kPackage = "org.openride.city";

class UpdateCheckTest : public UiFixture {
 protected:
  // The base fixture goes first because it loads the menu scene and installs the platform. The
  // server must have started before base() can ask for its port.
  void SetUp() override {
    UiFixture::SetUp();
    ASSERT_TRUE(server.started()) << server.log();
    engine.setService<web::WebClient>(&web);
    Settings::set("storePageUrl", base() + "/web/store");
  }
  // Settings are shared by the whole process, so the store address is cleared before another test
  // can see it.
  void TearDown() override { Settings::clear(); }

  std::string base() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  /// A menu's checker with its panel, started; runs frames until it has logged its verdict.
  UpdateChecker& check(const std::string& minimumVersion, const std::string& package = kPackage) {
    // Every call builds a new menu and points panel and text at it, so the checks after a call
    // look at the newest one.
    panel = &object("updatePanel");
    panel->setActive(false);
    text = &object("updateText", &panel->transform()).addComponent<gui::Text>();
    auto& c = object("Menu").addComponent<UpdateChecker>();
    c.updateText = Ref<gui::Text>(text);
    c.updatePanel.emplace_back(panel);
    c.packageName = package;
    c.minimumVersion = minimumVersion;
    // Measured on the steady clock and not in engine time, because the reply arrives in real time
    // however fast the frames run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The verdict is searched in the whole log, so a test that checks twice must clear the log in
    // between. Otherwise an old verdict ends this loop before a single frame has run.
    while (!verdict() && std::chrono::steady_clock::now() < until) {
      frame();
      ++frames;
      // Gives the transfer real time to progress, instead of spending the ten seconds on empty
      // frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(verdict()) << "no verdict logged";
    return c;
  }
  // Matches the exact texts UpdateChecker logs for failed, up to date and outdated. If one is
  // reworded there, check() waits its full ten seconds and fails.
  bool verdict() const {
    return logged.contains("Erro ao verificar atualização: ") || logged.contains("Seu jogo está atualizado!") ||
           logged.contains("Há uma nova versão disponível na Google Play Store!");
  }

  services::testing::ServerProcess server;
  curl::CurlWebClient web;
  log::Capture logged;
  SceneObject* panel = nullptr;
  gui::Text* text = nullptr;
  int frames = 0;
};

TEST_F(UpdateCheckTest, AnOutdatedInstallShowsTheNoticeAndOpensTheStorePage) {
  check("9.0.0");
  EXPECT_TRUE(logged.contains("Há uma nova versão disponível na Google Play Store!"));
  EXPECT_TRUE(panel->isActiveOwn());
  EXPECT_EQ(text->text, "Uma nova atualização está disponível! Clique aqui para atualizar.");
  // Asserted, because the next line reads the first element.
  ASSERT_EQ(platform->openedUrls().size(), 1u);
  EXPECT_EQ(platform->openedUrls()[0], base() + "/web/store/" + kPackage);
  // A fetch that blocked the menu would deliver its verdict within the first frame.
  EXPECT_GT(frames, 1) << "the menu kept running while the page was fetched";
}

TEST_F(UpdateCheckTest, TheSameVersionOrOneThatSortsAfterAsTextIsUpToDate) {
  // An equal version is not outdated, so only an installed version that sorts strictly before the
  // minimum needs an update.
  for (const std::string& minimum : {input::Application::version(), std::string("0.0.9")}) {
    logged.clear();
    check(minimum);
    EXPECT_TRUE(logged.contains("Seu jogo está atualizado!")) << minimum;
    EXPECT_FALSE(panel->isActiveOwn()) << minimum;
  }
  EXPECT_TRUE(platform->openedUrls().empty());
  UpdateChecker rule;
  rule.minimumVersion = "1.10";
  // The third character decides: '9' is above '1', so 1.9 passes a minimum of 1.10, while in 1.0
  // the '0' is below '1' and an update is needed.
  EXPECT_FALSE(rule.IsUpdateNeeded("1.9")) << "text order: 1.9 sorts after 1.10";
  EXPECT_TRUE(rule.IsUpdateNeeded("1.0"));
}

TEST_F(UpdateCheckTest, AReplyThatIsNotOurVersionDocumentOrNoStoreChangesNothing) {
  struct Case { std::string store; const char* says; };
  // The checker appends a slash and the package name. After the '#' these become a fragment, which
  // is not sent, so the server answers for /v1/health itself.
  for (const Case& c : {Case{base() + "/v1/health#", "not the version document"},  // JSON of another kind
                        Case{base() + "/web/nothing", "HTTP 404"},
                        Case{"http://127.0.0.1:1/web/store", "Erro ao verificar"}}) {
    logged.clear();
    Settings::set("storePageUrl", c.store);
    check("9.0.0");
    EXPECT_TRUE(logged.contains("Erro ao verificar atualização: ")) << c.store;
    EXPECT_TRUE(logged.contains(c.says)) << c.store;
    EXPECT_FALSE(panel->isActiveOwn()) << c.store;
  }
  EXPECT_TRUE(platform->openedUrls().empty());
  // refusalOf returns the reason for rejecting a reply, and an empty string means accepted. A
  // well-formed document for another package is refused, and Windows line endings are accepted.
  EXPECT_EQ(UpdateChecker::refusalOf("package: other.game\nversion: 1\n", kPackage).empty(), false);
  EXPECT_EQ(UpdateChecker::refusalOf("package: org.openride.city\r\nversion: 1\r\n", kPackage), "");
}

TEST_F(UpdateCheckTest, VersionLabelsShowTheInstalledVersion) {
  auto& labels = object("TopRight").addComponent<VersionDisplay>();
  auto& a = object("a").addComponent<gui::Text>();
  labels.versionTexts.emplace_back(&a);
  object("Empty").addComponent<VersionDisplay>();  // an empty list: nothing to do
  frame();
  EXPECT_EQ(a.text, "Versão Atual: " + input::Application::version());
}

}  // namespace
}  // namespace openride::ui
