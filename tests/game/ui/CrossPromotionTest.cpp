// The other-games panel and the social panels: the link list's rules, what a
// slot's link opens, downloads from the real services on loopback (list and
// pictures), refusals that change nothing, and closed panels that stay closed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/gui/Image.h"
#include "core/log/Log.h"
#include "core/reflect/Settings.h"
#include "game/ui/GerenciadorPainel.h"
#include "game/ui/baserecomenda.h"
#include "game/ui/recomendacaojogos.h"
#include "platform/curl/CurlWebClient.h"
#include "platform/png/PngPictureDecoder.h"
#include "tests/game/ui/UiFixture.h"
#include "tests/services/ServerProcess.h"

namespace openride::ui {
namespace {

// The input mixes \r\n and \n endings and leaves the last line unterminated. The carriage returns
// must vanish with the line breaks rather than count as control characters that refuse the list.
TEST(LinkListTest, CommentsAndEmptyLinesAreDroppedAndControlCharactersRefuseTheList) {
  Result<std::vector<std::string>> links =
      recomendacaojogos::parseLinks("# our games\r\n\r\n// old\nhttps://a.example/x\r\norg.openride.harbour");
  ASSERT_TRUE(links);
  EXPECT_EQ(links.value(), (std::vector<std::string>{"https://a.example/x", "org.openride.harbour"}));
  // The explicit length of 4 carries the zero byte into the string; built from the bare literal it
  // would stop at "a" and be a valid list.
  EXPECT_FALSE(recomendacaojogos::parseLinks(std::string("a\0b\n", 4)));
  // No control character here: the 5000 characters are refused for their length alone.
  EXPECT_FALSE(recomendacaojogos::parseLinks(std::string(5000, 'a')));
}

// Runs the panels against a real server process, with the real web client and PNG decoder
// registered as the engine's services.
class CrossPromotionTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // A fatal failure here ends SetUp and makes gtest skip the test body, so no test runs against
    // a server that did not start.
    ASSERT_TRUE(server.started()) << server.log();
    engine.setService<web::WebClient>(&web);
    engine.setService<web::PictureDecoder>(&decoder);
    Settings::set("crossPromoUrl", base() + "/web/promo/");
    Settings::set("storePageUrl", base() + "/web/store");
  }
  // Settings are global and outlive the fixture, so the addresses are taken out again for
  // whichever test runs next.
  void TearDown() override { Settings::clear(); }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server.httpPort()); }

  /// The panel with three slots (two pictures), started; runs until the loading indicator is hidden.
  recomendacaojogos& panel(const std::string& list) {
    loading = &object("Loading");
    auto& p = object("recomendacaojogos").addComponent<recomendacaojogos>();
    for (int i = 0; i < 3; ++i) {
      SceneObject& slot = object("Slot");
      // Slots start hidden, so one found active later was shown by the panel.
      slot.setActive(false);
      // Slots are appended: a test that calls panel() twice must clear the vector in between.
      slots.push_back(&slot);
      p.targetSprite.emplace_back(&slot.addComponent<gui::Image>());
    }
    p.ImagesURL = {"0.png", "1.png"};
    p.gameLinks = list;
    p.Loading = Ref<SceneObject>(loading);
    object("Helpers").addComponent<baserecomenda>();
    frame();
    // The download takes real time in another process, so the wait is bounded by the clock, not by
    // a number of frames; the short sleep keeps the loop from spinning.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (loading->isActiveOwn() && std::chrono::steady_clock::now() < until) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A non-fatal check, because ASSERT cannot be used in a function that returns a value.
    EXPECT_FALSE(loading->isActiveOwn()) << "loading never hidden";
    return p;
  }

  services::testing::ServerProcess server;
  curl::CurlWebClient web;
  png::PngPictureDecoder decoder;
  log::Capture logged;
  SceneObject* loading = nullptr;
  std::vector<SceneObject*> slots;
};

TEST_F(CrossPromotionTest, TheServicesListAndPicturesFillTheSlotsAndLinksOpenTheStore) {
  recomendacaojogos& p = panel("links.txt");
  // There is one link entry per slot, so the third stays as an empty string.
  EXPECT_EQ(p.LinksURL, (std::vector<std::string>{"org.openride.city", "org.openride.harbour", ""}));
  for (int i : {0, 1}) {
    EXPECT_TRUE(slots[static_cast<std::size_t>(i)]->isActiveOwn()) << i;
    ASSERT_TRUE(p.targetSprite[static_cast<std::size_t>(i)]->picture()) << i;
    EXPECT_EQ(p.targetSprite[static_cast<std::size_t>(i)]->picture()->width, 180);
  }
  EXPECT_FALSE(slots[2]->isActiveOwn()) << "no picture for the third slot";

  p.LoadAd(1);  // an app id: its store page
  p.LinksURL[2] = "https://example.org/page";
  p.LoadAd(2);  // "https" anywhere: the browser
  p.LoadAd(7);  // no such slot
  // Two addresses for three calls: slot 7 opened nothing. The app id of slot 1 was appended to the
  // store address after a slash.
  EXPECT_EQ(platform->openedUrls(),
            (std::vector<std::string>{base() + "/web/store/org.openride.harbour", "https://example.org/page"}));
}

TEST_F(CrossPromotionTest, AFailedOrRefusedListChangesNothingAndHidesLoading) {
  struct Case { const char* list; const char* says; };
  // The first file cannot be fetched; the second arrives, but its PNG bytes are no link list, so
  // the parser refuses it.
  for (Case c : {Case{"missing.txt", "Network error: "}, Case{"0.png", "Error: link list refused: "}}) {
    // Both cases share one fixture, so messages and slots of the first must not count for the
    // second.
    logged.clear();
    slots.clear();
    recomendacaojogos& p = panel(c.list);
    EXPECT_TRUE(logged.contains(c.says)) << c.list;
    EXPECT_EQ(p.LinksURL, std::vector<std::string>(3)) << c.list;
    for (SceneObject* s : slots) EXPECT_FALSE(s->isActiveOwn()) << c.list;
  }
}

TEST_F(CrossPromotionTest, WithNoPromotionAddressNothingIsFetchedAndLoadingHidesAtOnce) {
  // Removes the addresses that SetUp has just set.
  Settings::clear();
  panel("links.txt");
  EXPECT_TRUE(logged.contains("cross-promotion off"));
  EXPECT_TRUE(logged.texts(log::Level::Error).empty());
  for (SceneObject* s : slots) EXPECT_FALSE(s->isActiveOwn());
  // The server's own log confirms from the other end that no promotion request came in.
  EXPECT_EQ(server.log().find("/web/promo"), std::string::npos);
}

TEST_F(CrossPromotionTest, AUsedSocialPanelStaysClosedAfterARestartAndBadIdsAreIgnored) {
  auto build = [this] {
    auto& g = object("Social").addComponent<GerenciadorPainel>();
    for (const char* page : {"https://example.org/a", "https://example.org/b"}) {
      g.instaPaineis.push_back({Ref<SceneObject>(&object("Painel")), page});
    }
    frame();
    return &g;
  };
  GerenciadorPainel* first = build();
  // Ids count from 1: with two panels, 1 and 2 are valid, and 0, 3 and -1 fall just outside. Id 2
  // therefore means instaPaineis[1].
  for (int bad : {0, 3, -1}) first->DefinirID(bad);
  EXPECT_TRUE(platform->openedUrls().empty());
  first->DefinirID(2);
  EXPECT_EQ(platform->openedUrls(), std::vector<std::string>{"https://example.org/b"});
  EXPECT_FALSE(first->instaPaineis[1].painel->isActiveOwn());
  EXPECT_TRUE(first->instaPaineis[0].painel->isActiveOwn());

  // A second component with new, active panel objects plays the restart, so the closed state must
  // come from something kept outside the first component.
  GerenciadorPainel* restarted = build();
  EXPECT_FALSE(restarted->instaPaineis[1].painel->isActiveOwn());
  EXPECT_TRUE(restarted->instaPaineis[0].painel->isActiveOwn());
  restarted->instaPaineis[1].painel->setActive(true);  // something shows it again: hidden at the next frame
  frame();
  EXPECT_FALSE(restarted->instaPaineis[1].painel->isActiveOwn());
}

}  // namespace
}  // namespace openride::ui
