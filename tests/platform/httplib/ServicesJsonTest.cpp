// The services' reply records read from JSON: what the server sends comes back
// as the client's records, and a reply that the wire refuses is an error that
// names the field, so the backend hands the caller a reason instead of throwing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/httplib/ServicesJson.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

// Supplies the well-formed lobby reply that the lobby and page tests start from, so that a failing
// case differs from it by a known fault. The readers under test take parsed JSON and return a
// Result: either the client's record or a message that begins with the path of the first bad
// field. The page reader uses the same lobby rules for its entries and puts the name of the list
// in front of their message.
Json goodLobby() {
  return Json::parse(R"({
    "id": "L1", "name": "Night ride", "maxPlayers": 4, "isPrivate": false, "hostId": "P1",
    "created": "2026-01-02T03:04:05.000Z", "players": [{"id": "P1"}, {"id": "P2"}],
    "data": {"map": {"value": "city", "visibility": "member", "index": "S1"}}
  })");
}

TEST(ServicesJson, AGoodLobbyReplyBecomesTheRecord) {
  Result<Lobby> lobby = lobbyFromJson(goodLobby());
  ASSERT_TRUE(lobby.ok()) << lobby.message();
  EXPECT_EQ(lobby.value().name, "Night ride");
  EXPECT_EQ(lobby.value().maxPlayers, 4);
  // On the wire a player is an object; the record keeps only the ids, in the order sent.
  EXPECT_THAT(lobby.value().players, ::testing::ElementsAre("P1", "P2"));
  EXPECT_GT(lobby.value().createdMs, 0);
  EXPECT_EQ(lobby.value().lastUpdatedMs, 0) << "an absent time reads as 0";
  EXPECT_EQ(lobby.value().data.at("map").value, "city");
  EXPECT_EQ(lobby.value().data.at("map").index, "S1");
}

TEST(ServicesJson, ALobbyReplyOfTheWrongShapeNamesItsFirstBadField) {
  struct Case {
    const char* change;  // a JSON merge patch on the good reply
    const char* expected;
  };
  const Case cases[] = {
      {R"({"name": 3})", "name expects a text, got 3"},
      {R"({"maxPlayers": "four"})", "maxPlayers expects a whole number"},
      {R"({"isPrivate": 1})", "isPrivate expects true or false"},
      {R"({"created": "yesterday"})", "created is not an ISO-8601 UTC time: yesterday"},
      {R"({"players": [{"id": "P1"}, {"name": "P2"}]})", "players.1.id is missing"},
      {R"({"data": {"map": {"value": "city", "visibility": "everyone"}}})", "data.map.visibility:"},
      {R"({"data": {"map": {"value": 7}}})", "data.map.value expects a text"},
  };
  for (const Case& c : cases) {
    Json reply = goodLobby();
    // A merge patch goes into nested objects but replaces arrays whole. So the players case gives
    // the full list, while the case with value 7 keeps the good visibility and index, leaving the
    // value as the only fault. The 1 in players.1.id is an index from zero: the second player.
    reply.merge_patch(Json::parse(c.change));
    Result<Lobby> lobby = lobbyFromJson(reply);
    ASSERT_FALSE(lobby.ok()) << "accepted " << c.change;
    EXPECT_THAT(lobby.message(), ::testing::HasSubstr(c.expected)) << "for " << c.change;
  }
  Json noId = goodLobby();
  noId.erase("id");
  EXPECT_EQ(lobbyFromJson(noId).message(), "id is missing");
  // With the wrong type at the top there is no field to name, so the message speaks of the reply
  // itself.
  EXPECT_EQ(lobbyFromJson(Json::array()).message(), "the reply expects an object");
}

TEST(ServicesJson, AllocationRepliesCheckThePortAndTheKey) {
  const Json good = Json::parse(R"({"allocationId": "A", "relay": {"host": "127.0.0.1", "port": 7351},
                                    "key": "AAEC"})");
  Result<RelayAllocation> allocation = allocationFromJson(good);
  ASSERT_TRUE(allocation.ok()) << allocation.message();
  EXPECT_EQ(allocation.value().relayPort, 7351);
  EXPECT_EQ(allocation.value().key, (std::vector<std::uint8_t>{0, 1, 2}));

  Json badPort = good;
  // Ports end at 65535. Narrowed to 16 bits without a check, 70000 would turn into 4464 and look
  // valid.
  badPort["relay"]["port"] = 70000;
  EXPECT_THAT(allocationFromJson(badPort).message(), ::testing::HasSubstr("relay.port expects a whole number from 1"));
  Json badKey = good;
  badKey["key"] = "not base64!";
  EXPECT_EQ(allocationFromJson(badKey).message(), "key is not base64");
}

TEST(ServicesJson, APageWithABadLobbySaysWhichList) {
  Json page = {{"results", Json::array({goodLobby(), Json::object()})}, {"continuationToken", nullptr}};
  // One bad entry fails the whole page, even though the lobby before it is good.
  EXPECT_EQ(pageFromJson(page).message(), "results: id is missing");
  // Json::array is spelled out because a brace list around a single Json value can be taken as a
  // copy of that value instead of a list of one.
  page["results"] = Json::array({goodLobby()});
  Result<LobbyQueryPage> ok = pageFromJson(page);
  ASSERT_TRUE(ok.ok()) << ok.message();
  EXPECT_EQ(ok.value().results.size(), 1u);
  // A null token reads as an empty text, not as a field of the wrong type.
  EXPECT_TRUE(ok.value().continuationToken.empty());
}

}  // namespace
}  // namespace openride::services
