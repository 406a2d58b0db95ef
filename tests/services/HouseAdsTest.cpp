// The house adverts of the services, on the real server process with the
// game's own adverts folder: who may read the counts, what each request and
// report adds to them, and that a player who declined personalised adverts
// is never written down.
#include "app/ServicesConnection.h"
#include "services/SqliteStore.h"
#include "tests/services/OperatorClient.h"
#include "tests/services/RawSocket.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// Adds the adverts folder and a known database path to the operator fixture's server, so tests can
// both ask over HTTP and look into the stored data.
class HouseAdsTest : public OperatorFixture {
 protected:
  std::vector<std::string> serverArgs() const override {
    std::vector<std::string> args = OperatorFixture::serverArgs();
    args.insert(args.end(), {"--adverts", "content/ads", "--db", database_});
    return args;
  }

  // An npa of 1 means the player declined personalised adverts and needs no valid token; 0 means
  // consent, and then an invalid token is refused with 401.
  Reply requestAdvert(ServicesClient& client, const std::string& unit, int npa) {
    return client.post("/v1/ads/request", {{"unit", unit}, {"npa", npa}});
  }
  // Gives null for a unit the server does not list, which a test can tell apart from a listed unit
  // whose counts are all zero.
  Json unitStats(const std::string& unit) {
    OperatorReply stats = withKey()->get("/v1/ads/stats");
    EXPECT_EQ(stats.status, 200) << stats.message();
    return stats.body.at("units").value(unit, Json());
  }

  // Built from the fixture's temporary folder and kept here because the consent test opens the
  // same file that the server writes.
  std::string database_ = folder_ / "services.sqlite";
};

TEST_F(HouseAdsTest, TheCountsAnswerOnlyTheOperatorKey) {
  struct Case {
    const char* bearer;
    // No key and a wrong key get the same 401, so the reply does not tell them apart.
    int status;
  } cases[] = {{"", 401}, {"not-the-operator-key-at-all", 401}, {kKey, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearer);
    OperatorClient client(server_->httpPort());
    client.bearer = c.bearer;
    OperatorReply reply = client.get("/v1/ads/stats");
    EXPECT_EQ(reply.status, c.status) << reply.message();
    if (c.status == 200) {
      EXPECT_TRUE(reply.body.at("units").is_object());
    }
  }
}

// The counts checked at the end are the sum of all requests and reports made in this test, so
// adding a call above them changes the expected numbers.
TEST_F(HouseAdsTest, RequestsRotateTheUnitsCreativesAndEveryEventIsCounted) {
  ServicesClient anyone(server_->httpPort());
  std::vector<std::string> served;
  for (int i = 0; i < 3; ++i) {
    Reply r = requestAdvert(anyone, "openride-interstitial", 1);
    ASSERT_EQ(r.status, 200) << r.message();
    ASSERT_TRUE(r.body.at("fill").get<bool>());
    EXPECT_EQ(r.body["creative"]["kind"], "interstitial");
    served.push_back(r.body["creative"]["id"]);
  }
  EXPECT_NE(served[0], served[1]);
  // The order is A, B, A: the unit moves on with each request and returns to the first after the
  // second.
  EXPECT_EQ(served[0], served[2]);

  const std::string shown = served[0];
  // Two impressions and one click, which are the numbers expected from the stats below.
  for (const char* event : {"impression", "impression", "click"}) {
    Reply r = anyone.post("/v1/ads/events", {{"unit", "openride-interstitial"}, {"creative", shown}, {"event", event}});
    EXPECT_EQ(r.status, 204) << event << ": " << r.message();
  }
  // A unit with nothing to show still answers, and the request is counted: the stats below expect
  // 1 request and 0 fills.
  EXPECT_EQ(requestAdvert(anyone, "openride-empty", 1).body, (Json{{"fill", false}}));

  // What cannot have happened is refused and adds nothing.
  struct Refused {
    // In turn: a creative from outside the unit, an unknown unit, and an event that does not fit
    // an interstitial although its unit and creative are valid.
    Json body;
    int status;
  } refused[] = {
      {{{"unit", "openride-interstitial"}, {"creative", "not-in-this-unit"}, {"event", "click"}}, 404},
      {{{"unit", "no-such-unit"}, {"creative", shown}, {"event", "click"}}, 404},
      {{{"unit", "openride-interstitial"}, {"creative", shown}, {"event", "reward"}}, 400},
  };
  for (const Refused& r : refused) EXPECT_EQ(anyone.post("/v1/ads/events", r.body).status, r.status) << r.body;
  EXPECT_EQ(requestAdvert(anyone, "no-such-unit", 1).status, 404);

  EXPECT_EQ(unitStats("openride-interstitial"),
            (Json{{"requests", 3}, {"fills", 3}, {"impressions", 2}, {"clicks", 1}, {"rewards", 0}}));
  EXPECT_EQ(unitStats("openride-empty"),
            (Json{{"requests", 1}, {"fills", 0}, {"impressions", 0}, {"clicks", 0}, {"rewards", 0}}));
  // Neither the refused request nor the refused click may create an entry for an unknown unit.
  EXPECT_TRUE(unitStats("no-such-unit").is_null());
}

TEST_F(HouseAdsTest, ADeclinedConsentIsNeitherRecordedNorPickedBy) {
  auto accepting = player();
  auto declining = player();
  ASSERT_EQ(requestAdvert(*accepting, "openride-rewarded", 0).status, 200);
  ASSERT_EQ(requestAdvert(*declining, "openride-rewarded", 1).status, 200);
  // A second connection to the server's own database file, opened while the server runs, so the
  // test sees what was stored and not just what was answered.
  SqliteStore store(database_);
  EXPECT_FALSE(store.lastAdvertServed(accepting->playerId(), "openride-rewarded").empty());
  // An empty text means that nothing is recorded for this player and unit, even though the request
  // carried a valid token and was served.
  EXPECT_EQ(store.lastAdvertServed(declining->playerId(), "openride-rewarded"), "");

  // The consenting player sees the unit's next creative whatever the others were served;
  // a declined request even with a token that is no longer valid is served, not refused.
  for (int i = 0; i < 3; ++i) {
    // Read before the declined request comes in between, so the check below compares with the
    // creative this player was last served.
    const std::string before = store.lastAdvertServed(accepting->playerId(), "openride-rewarded");
    ASSERT_EQ(requestAdvert(*declining, "openride-rewarded", 1).status, 200);
    Reply next = requestAdvert(*accepting, "openride-rewarded", 0);
    ASSERT_EQ(next.status, 200) << next.message();
    // If the declined request moved the consenting player's place in the rotation, the creative
    // served before could come up again here.
    EXPECT_NE(next.body["creative"]["id"], before);
  }
  declining->setToken("made-up-token");
  EXPECT_EQ(requestAdvert(*declining, "openride-rewarded", 1).status, 200);
  // The same bad token is refused once consent is given, because the choice then depends on
  // knowing the player.
  EXPECT_EQ(requestAdvert(*declining, "openride-rewarded", 0).status, 401);
}

TEST_F(HouseAdsTest, OnlyTheListedPicturesAreServed) {
  ServicesClient anyone(server_->httpPort());
  Reply filled = requestAdvert(anyone, "openride-banner", 1);
  ASSERT_EQ(filled.status, 200) << filled.message();
  httplib::Client http("127.0.0.1", server_->httpPort());
  // The path is taken from the advert reply, so this also checks that the address handed to
  // players leads to a picture.
  auto picture = http.Get(filled.body["creative"]["picture"].get<std::string>().c_str());
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->status, 200);
  EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
  // The first four bytes of the PNG signature; the content type alone would not show that the body
  // is an image.
  EXPECT_EQ(picture->body.substr(0, 4), "\x89PNG");
  // The folder's own listing, a step up through an encoded slash and an absolute path must all
  // look like pictures that do not exist.
  for (const char* path : {"/v1/ads/pictures/creatives.json", "/v1/ads/pictures/..%2Fcreatives.json",
                           "/v1/ads/pictures/%2Fetc%2Fpasswd"}) {
    auto refused = http.Get(path);
    ASSERT_TRUE(refused) << path;
    EXPECT_EQ(refused->status, 404) << path;
  }
}

}  // namespace
}  // namespace openride::services::testing

namespace openride::services::testing {
namespace {

// The game's own server instance: the adverts of the folder it is given, and
// the counts behind the operator key of the file the settings name.
TEST_F(HouseAdsTest, OneAddressCannotRunTheCountsUp) {
  // A script posting impressions as fast as it can, from one address.
  const std::string body = R"({"unit":"openride-banner","creative":")" +
                           requestAdvert(*player(), "openride-banner", 1).body["creative"].value("id", "") +
                           R"(","event":"impression"})";
  // Built once and sent unchanged each time. The length comes from the body, and "Connection:
  // close" makes the server end each exchange.
  const std::string post = "POST /v1/ads/events HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
                           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  // Asking for the advert above counts as a request but not as an impression, and the check below
  // compares with this starting value.
  const int before = unitStats("openride-banner").value("impressions", 0);
  int counted = 0, limited = 0;
  constexpr int kTries = 400;
  for (int i = 0; i < kTries; ++i) {
    const int status = statusOf(rawExchange("127.0.0.2", server_->httpPort(), post));
    counted += status == 204;
    limited += status == 429;
  }
  EXPECT_GE(counted, 100) << "a room of players behind one router would be refused";
  EXPECT_LT(counted, kTries) << "one address ran the counts up without limit";
  // Each reply must be either 204 or 429; another status or a broken exchange would leave the sum
  // short of 400.
  EXPECT_EQ(counted + limited, kTries);
  // With 150 reports accepted, for example, the impressions must have grown by exactly 150.
  EXPECT_EQ(unitStats("openride-banner").value("impressions", 0), before + counted) << "a refused report counted";
  // Players elsewhere are still served.
  EXPECT_EQ(requestAdvert(*player(), "openride-banner", 1).status, 200);
}

// Opens the services inside this process instead of starting the server program, first with a
// usable key file and then with one whose key is too short.
TEST(EmbeddedHouseAdsTest, TheGamesOwnServerServesItsAdvertsAndOpensTheCountsToTheKeyFile) {
  test::TempFolder folder("embedded-adverts");
  const std::string keyFile = folder / "operator.key";
  // The file ends with a newline but the bearer set below does not, so the line end must not count
  // as part of the key.
  std::ofstream(keyFile) << "embedded-operator-key-0123456789\n";
  auto opened = ServicesConnection::open("", {"", "content/ads", keyFile});
  ASSERT_TRUE(opened) << opened.error().message;
  ServicesClient anyone(opened.value()->httpPort());
  EXPECT_EQ(anyone.post("/v1/ads/request", {{"unit", "openride-banner"}, {"npa", 1}}).status, 200);
  OperatorClient operatorClient(opened.value()->httpPort());
  EXPECT_EQ(operatorClient.get("/v1/ads/stats").status, 401);
  operatorClient.bearer = "embedded-operator-key-0123456789";
  OperatorReply stats = operatorClient.get("/v1/ads/stats");
  ASSERT_EQ(stats.status, 200) << stats.message();
  // One request was made and filled above, and this server started with no earlier counts.
  EXPECT_EQ(stats.body["units"]["openride-banner"]["fills"], 1);

  // Opening the stream again empties the file first, so the short key replaces the old one.
  std::ofstream(keyFile) << "short\n";
  auto refused = ServicesConnection::open("", {"", "content/ads", keyFile});
  ASSERT_FALSE(refused);
  // The message must name the setting, so that whoever configured the game knows which value to
  // correct.
  EXPECT_NE(refused.error().message.find("servicesOperatorKeyFile"), std::string::npos) << refused.error().message;
}

}  // namespace
}  // namespace openride::services::testing
