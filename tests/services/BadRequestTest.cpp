// Whatever a client sends, the server answers with a 4xx and a message, stores
// nothing, and keeps serving.
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// Two tables of requests go to the fixture's server through a client from player(). The first
// holds bodies that break one rule or another, and each row must come back with its status, error
// kind and a telling piece of message. A query and the joined list then show that no row left a
// lobby behind. The second table asks for ids and paths that name nothing and expects 404 with the
// right kind.
class BadRequestTest : public ServicesFixture {};

TEST_F(BadRequestTest, MalformedLobbyAndRelayRequestsAreRefusedWithAMessage) {
  auto client = player();
  // One byte over the limit of 64 that the over-long name row expects in the message.
  const std::string longName(65, 'n');
  Json manyEntries = Json::object();
  // i runs from 0 to 20, which gives 21 entries, k0 to k20, one more than the 20 named in the
  // expected message. The keys must differ, since a JSON object keeps one entry per key and
  // repeated keys would leave the count under the limit.
  for (int i = 0; i < 21; ++i) {
    std::string key = "k";
    key += std::to_string(i);  // appended: GCC 12 sees a false overlap in "k" + to_string (-Wrestrict)
    manyEntries[key] = {{"value", "v"}};
  }
  // messageHas is only a fragment, so a message may be reworded as long as it still names the
  // field or limit. In the huge maxPlayers row, 18446744073709551615 is 2^64-1, which would turn
  // into -1 if it were narrowed to a signed integer. The oversized body also has an over-long name
  // and no maxPlayers, so its 413 instead of 400 shows that size is judged before content.
  struct Case {
    const char* what;
    const char* path;
    std::string body;
    int status;
    const char* kind;
    const char* messageHas;
  } cases[] = {
      {"not JSON", "/v1/lobbies", "{\"name\": ", 400, "lobby", "JSON"},
      {"not an object", "/v1/lobbies", "[1, 2]", 400, "lobby", "object"},
      {"name of wrong type", "/v1/lobbies", R"({"name": 5, "maxPlayers": 4})", 400, "lobby", "name"},
      {"name missing", "/v1/lobbies", R"({"maxPlayers": 4})", 400, "lobby", "name"},
      {"empty name", "/v1/lobbies", R"({"name": "", "maxPlayers": 4})", 400, "lobby", "name"},
      {"over-long name", "/v1/lobbies", Json{{"name", longName}, {"maxPlayers", 4}}.dump(), 400,
       "lobby", "64 bytes"},
      {"maxPlayers missing", "/v1/lobbies", R"({"name": "a"})", 400, "lobby", "maxPlayers"},
      {"maxPlayers as text", "/v1/lobbies", R"({"name": "a", "maxPlayers": "4"})", 400, "lobby", "integer"},
      {"maxPlayers zero", "/v1/lobbies", R"({"name": "a", "maxPlayers": 0})", 400, "lobby", "between"},
      {"maxPlayers huge", "/v1/lobbies", R"({"name": "a", "maxPlayers": 18446744073709551615})", 400,
       "lobby", "maxPlayers"},
      {"isPrivate as text", "/v1/lobbies", R"({"name": "a", "maxPlayers": 2, "isPrivate": "no"})", 400,
       "lobby", "isPrivate"},
      {"data not an object", "/v1/lobbies", R"({"name": "a", "maxPlayers": 2, "data": []})", 400,
       "lobby", "data"},
      {"data value not text", "/v1/lobbies",
       R"({"name": "a", "maxPlayers": 2, "data": {"K": {"value": 1}}})", 400, "lobby", "data.K.value"},
      {"over-long data value", "/v1/lobbies",
       Json{{"name", "a"}, {"maxPlayers", 2}, {"data", {{"K", {{"value", std::string(2049, 'v')}}}}}}.dump(),
       400, "lobby", "2048"},
      {"too many data entries", "/v1/lobbies",
       Json{{"name", "a"}, {"maxPlayers", 2}, {"data", manyEntries}}.dump(), 400, "lobby", "20"},
      {"unknown visibility", "/v1/lobbies",
       R"({"name": "a", "maxPlayers": 2, "data": {"K": {"value": "v", "visibility": "friends"}}})", 400,
       "lobby", "visibility"},
      {"unknown filter field", "/v1/lobbies/query",
       R"({"filters": [{"field": "password", "op": "eq", "value": "x"}]})", 400, "lobby", "password"},
      {"unknown operator", "/v1/lobbies/query",
       R"({"filters": [{"field": "maxPlayers", "op": "like", "value": "1"}]})", 400, "lobby", "op"},
      {"filter value not a number", "/v1/lobbies/query",
       R"({"filters": [{"field": "maxPlayers", "op": "eq", "value": "1; DROP TABLE lobbies"}]})", 400,
       "lobby", "whole number"},
      {"count too large", "/v1/lobbies/query", R"({"count": 5000})", 400, "lobby", "count"},
      {"forged continuation token", "/v1/lobbies/query", R"({"continuationToken": "bm9wZQ=="})", 400,
       "lobby", "continuationToken"},
      {"maxConnections missing", "/v1/relay/allocations", "{}", 400, "relay", "maxConnections"},
      {"maxConnections negative", "/v1/relay/allocations", R"({"maxConnections": -3})", 400, "relay",
       "maxConnections"},
      {"joinCode of wrong type", "/v1/relay/join", R"({"joinCode": 12345678})", 400, "relay", "joinCode"},
      {"oversized body", "/v1/lobbies", Json{{"name", std::string(70000, 'x')}}.dump(), 413, "lobby",
       "too large"},
  };
  // All rows go to the same server in turn, so a row that brought it down would also fail the rows
  // after it. postRaw takes the body as text, which lets broken JSON be sent at all.
  for (const Case& c : cases) {
    Reply reply = client->postRaw(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << c.what;
    // Fatal, because the lines below index into error. The first reply without that object ends
    // the test, and later rows are not tried.
    ASSERT_TRUE(reply.body.is_object() && reply.body.contains("error")) << c.what;
    // A missing kind reads as an empty string and shows up as a mismatch instead of an exception.
    EXPECT_EQ(reply.body["error"].value("kind", ""), c.kind) << c.what;
    EXPECT_NE(reply.message().find(c.messageHas), std::string::npos)
        << c.what << ": " << reply.message();
  }
  // Nothing was stored by any refused create, and the lobby table is intact.
  Reply page = client->post("/v1/lobbies/query", {{"count", 100}});
  // This also proves that the server still answers after every refused row.
  ASSERT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.at("results").empty());
  // A host is listed as a member of the lobby it creates, so a lobby stored by mistake would show
  // up here as well as in the query.
  EXPECT_EQ(client->get("/v1/lobbies/joined").body.at("ids"), Json::array());
}

TEST_F(BadRequestTest, UnknownIdsAndPathsAreNotFound) {
  auto client = player();
  // The path is a std::string because one row builds an id of 300 characters, which must get the
  // same 404 as a short unknown id.
  struct Case {
    const char* method;
    std::string path;
    const char* kind;
  } cases[] = {
      {"GET", "/v1/lobbies/doesnotexist", "lobby"},
      {"POST", "/v1/lobbies/doesnotexist/join", "lobby"},
      {"POST", "/v1/lobbies/doesnotexist/heartbeat", "lobby"},
      {"DELETE", "/v1/lobbies/doesnotexist", "lobby"},
      {"DELETE", "/v1/lobbies/doesnotexist/players/someone", "lobby"},
      {"GET", "/v1/lobbies/" + std::string(300, 'a'), "lobby"},
      {"GET", "/v1/relay/allocations/00000000-0000-4000-8000-000000000000/joincode", "relay"},
      {"GET", "/v1/relay/allocations/not-an-id/joincode", "relay"},
      {"GET", "/v1/nothing-here", "lobby"},
  };
  for (const Case& c : cases) {
    // The methods are turned into std::string because == on two const char* would compare
    // addresses. Whatever is neither GET nor POST is sent as DELETE, so a row with another method
    // needs a branch of its own here.
    Reply reply = std::string(c.method) == "GET"    ? client->get(c.path)
                  : std::string(c.method) == "POST" ? client->post(c.path, Json::object())
                                                    : client->del(c.path);
    EXPECT_EQ(reply.status, 404) << c.method << " " << c.path;
    EXPECT_EQ(reply.body["error"].value("kind", ""), c.kind) << c.method << " " << c.path;
  }
}

}  // namespace
}  // namespace openride::services::testing
