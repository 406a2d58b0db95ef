// Lobby queries: each filter operator on each field, ordering, and paging
// with continuation tokens that neither repeat nor skip rooms.
#include <chrono>
#include <thread>
#include <vector>

#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;
using Names = std::vector<std::string>;

// Checks the lobby query endpoint against six rooms whose sizes, free slots and creation order are
// known in advance. Each test starts from the same setup: the host creates the rooms in name order
// and the guest takes a seat in two of them. Filter and order queries go through a helper that
// reduces a reply to its room names, so an expectation is an ordered list. The paging tests post
// directly, because they also need the status and the continuation token.
class LobbyQueryTest : public ServicesFixture {
 protected:
  // The host's own seat counts, so a new room has maxPlayers minus one free. After the two joins
  // the free slots are alpha 0, bravo 2, charlie 3, delta 3, echo 4 and foxtrot 7; the expected
  // lists below rest on these numbers.
  void SetUp() override {
    ServicesFixture::SetUp();
    host_ = player();
    guest_ = player();
    // name, maxPlayers; created in this order, a few milliseconds apart.
    const std::pair<const char*, int> rooms[] = {{"alpha", 2}, {"bravo", 3}, {"charlie", 4},
                                                 {"delta", 5}, {"echo", 5},  {"foxtrot", 8}};
    for (const auto& [name, maxPlayers] : rooms) {
      lobbies_[name] = host_->createLobby(name, maxPlayers);
      // Without the gap charlie and delta could share a creation time, and the filters that split
      // the list at delta's time would no longer have one right answer.
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    // alpha becomes full (0 slots), delta has 3 free of 5.
    guest_->post("/v1/lobbies/" + lobbies_["alpha"]["id"].get<std::string>() + "/join", Json::object());
    // The reply is not checked here. A failed join would leave delta with 4 free slots, and it
    // would then turn up in the "ge 4" case beside echo and foxtrot.
    guest_->post("/v1/lobbies/" + lobbies_["delta"]["id"].get<std::string>() + "/join", Json::object());
  }

  // Room names in the order the server returned them. A status other than 200 is recorded as a
  // failure and gives an empty list, so the caller's comparison still runs.
  Names names(const Json& query) {
    Reply page = guest_->post("/v1/lobbies/query", query);
    EXPECT_EQ(page.status, 200) << page.message();
    Names out;
    if (page.status == 200)
      for (const Json& lobby : page.body.at("results")) out.push_back(lobby.at("name"));
    return out;
  }

  std::unique_ptr<ServicesClient> host_, guest_;
  // Replies as createLobby returned them, so their slot counts predate the guest's joins. The
  // tests read only "id" and "created" from here.
  std::map<std::string, Json> lobbies_;
};

TEST_F(LobbyQueryTest, FiltersSelectByEachFieldAndOperator) {
  // Taken verbatim from the create reply, so the "ge" and "lt" cases compare against exactly the
  // server's own value: delta belongs to the first and not to the second.
  const Json deltaCreated = lobbies_["delta"]["created"];
  struct Case {
    Json filters;
    Names expected;  // in the default order: oldest first
  } cases[] = {
      {Json::array({{{"field", "availableSlots"}, {"op", "gt"}, {"value", "-1"}}}),
       {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"}},
      {Json::array({{{"field", "availableSlots"}, {"op", "eq"}, {"value", 0}}}), {"alpha"}},
      {Json::array({{{"field", "availableSlots"}, {"op", "ge"}, {"value", "4"}}}),
       {"echo", "foxtrot"}},
      {Json::array({{{"field", "maxPlayers"}, {"op", "eq"}, {"value", "4"}}}), {"charlie"}},
      {Json::array({{{"field", "maxPlayers"}, {"op", "ne"}, {"value", "5"}}}),
       {"alpha", "bravo", "charlie", "foxtrot"}},
      {Json::array({{{"field", "maxPlayers"}, {"op", "lt"}, {"value", "4"}}}), {"alpha", "bravo"}},
      {Json::array({{{"field", "maxPlayers"}, {"op", "le"}, {"value", "4"}}}),
       {"alpha", "bravo", "charlie"}},
      {Json::array({{{"field", "name"}, {"op", "eq"}, {"value", "bravo"}}}), {"bravo"}},
      {Json::array({{{"field", "name"}, {"op", "gt"}, {"value", "d"}}}),
       {"delta", "echo", "foxtrot"}},
      {Json::array({{{"field", "created"}, {"op", "ge"}, {"value", deltaCreated}}}),
       {"delta", "echo", "foxtrot"}},
      {Json::array({{{"field", "created"}, {"op", "lt"}, {"value", deltaCreated}}}),
       {"alpha", "bravo", "charlie"}},
      // Filters combine with "and".
      {Json::array({{{"field", "maxPlayers"}, {"op", "gt"}, {"value", "2"}},
                    {{"field", "availableSlots"}, {"op", "lt"}, {"value", "4"}}}),
       {"bravo", "charlie", "delta"}},
  };
  // A count of 100 keeps the default page size from cutting a list short; the dumped filter in the
  // message tells which case failed.
  for (const Case& c : cases)
    EXPECT_EQ(names({{"count", 100}, {"filters", c.filters}}), c.expected) << c.filters.dump();
}

TEST_F(LobbyQueryTest, OrderSortsByTheGivenFieldsAndDirections) {
  EXPECT_EQ(names({{"order", Json::array({{{"field", "created"}, {"asc", false}}})}}),
            (Names{"foxtrot", "echo", "delta", "charlie", "bravo", "alpha"}));
  // delta and echo both hold 5, so only the second field can decide between them.
  EXPECT_EQ(names({{"order", Json::array({{{"field", "maxPlayers"}, {"asc", false}},
                                          {{"field", "name"}, {"asc", true}}})}}),
            (Names{"foxtrot", "delta", "echo", "charlie", "bravo", "alpha"}));
  // charlie and delta tie at 3 free slots, and the descending name puts delta first.
  EXPECT_EQ(names({{"order", Json::array({{{"field", "availableSlots"}, {"asc", true}},
                                          {{"field", "name"}, {"asc", false}}})}}),
            (Names{"alpha", "bravo", "delta", "charlie", "echo", "foxtrot"}));
  // Leaving out "asc" means ascending. Skipping alpha and bravo and taking two leaves charlie and
  // delta.
  EXPECT_EQ(names({{"skip", 2}, {"count", 2}, {"order", Json::array({{{"field", "name"}}})}}),
            (Names{"charlie", "delta"}));
}

TEST_F(LobbyQueryTest, RoomsMadeInTheSameMillisecondStillComeNewestFirstAcrossPages) {
  // Back to back on loopback, several rooms share a creation millisecond.
  std::vector<std::unique_ptr<ServicesClient>> hosts;
  // All players are made before the first room, so that nothing but the create calls lies between
  // one creation time and the next.
  for (int i = 0; i < 12; ++i) hosts.push_back(player());
  Names made;
  for (int i = 0; i < 12; ++i) {
    // Inserting at the front keeps the list newest first, which is the order the query asks for.
    made.insert(made.begin(), "t" + std::to_string(i));
    hosts[i]->createLobby(made.front(), 4);
  }
  // The name filter leaves out the six rooms of the setup: even "foxtrot" sorts before "t".
  Json query = {{"count", 5}, {"filters", Json::array({{{"field", "name"}, {"op", "ge"}, {"value", "t"}}})},
                {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
  Names seen;
  // Twelve rooms at five a page need three requests (5, 5, 2). The bound of four ends the loop
  // even if the token never becomes null.
  for (int page = 0; page < 4; ++page) {
    Reply r = guest_->post("/v1/lobbies/query", query);
    ASSERT_EQ(r.status, 200) << r.message();
    for (const Json& l : r.body["results"]) seen.push_back(l["name"]);
    if (r.body["continuationToken"].is_null()) break;
    query["continuationToken"] = r.body["continuationToken"];
  }
  // Comparing whole lists catches a repeated room, a skipped one and a swapped pair alike.
  EXPECT_EQ(seen, made);
}

TEST_F(LobbyQueryTest, PagesCoverEveryRoomOnceEvenWhenRoomsAreAddedMeanwhile) {
  // No room has fewer than 0 free slots, so "gt -1" lets all of them through, the full alpha
  // included. Four of the six fill the first page.
  const Json query = {{"count", 4},
                      {"filters", Json::array({{{"field", "availableSlots"}, {"op", "gt"}, {"value", "-1"}}})},
                      {"order", Json::array({{{"field", "created"}, {"asc", false}}})}};
  Reply first = guest_->post("/v1/lobbies/query", query);
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(first.body.at("results").size(), 4u);
  ASSERT_TRUE(first.body.at("continuationToken").is_string());
  // A room made between pages is newer than the cursor: it must not push
  // an already-listed room into the next page.
  host_->createLobby("golf", 4);
  Json next = query;
  next["continuationToken"] = first.body["continuationToken"];
  Reply second = guest_->post("/v1/lobbies/query", next);
  ASSERT_EQ(second.status, 200) << second.message();
  Names seen;
  for (const Json& l : first.body["results"]) seen.push_back(l["name"]);
  for (const Json& l : second.body["results"]) seen.push_back(l["name"]);
  EXPECT_EQ(seen, (Names{"foxtrot", "echo", "delta", "charlie", "bravo", "alpha"}));
  EXPECT_TRUE(second.body.at("continuationToken").is_null()) << "the last page has no token";

  // A token belongs to its order: used with another one it is refused, not misread.
  Json other = next;
  // Only the order differs from the request that has just succeeded, so a 400 can come from
  // nothing else in the body.
  other["order"] = Json::array({{{"field", "name"}}});
  EXPECT_EQ(guest_->post("/v1/lobbies/query", other).status, 400);
}

TEST_F(LobbyQueryTest, DefaultPageHoldsTenRoomsAndSampleReturnsMatchingRooms) {
  // Six rooms from the setup plus eight make 14, enough to overflow a page of ten and leave a
  // token.
  for (int i = 0; i < 8; ++i) host_->createLobby("extra" + std::to_string(i), 3);
  Reply page = guest_->post("/v1/lobbies/query", Json::object());
  ASSERT_EQ(page.status, 200);
  EXPECT_EQ(page.body.at("results").size(), 10u);
  EXPECT_TRUE(page.body.at("continuationToken").is_string());

  // Nine rooms match (bravo and the eight extras) and three are asked for. Which three is left
  // open, so the test checks only the number and that each one matches.
  Names sample = names({{"sampleResults", true}, {"count", 3},
                        {"filters", Json::array({{{"field", "maxPlayers"}, {"op", "eq"}, {"value", 3}}})}});
  EXPECT_EQ(sample.size(), 3u);
  for (const std::string& name : sample)
    EXPECT_TRUE(name == "bravo" || name.rfind("extra", 0) == 0) << name;
}

}  // namespace
}  // namespace openride::services::testing
