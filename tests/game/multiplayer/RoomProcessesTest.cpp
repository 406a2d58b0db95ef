// Rooms played for real: one openride-services and two headless games, each a
// process of its own, pacing their frames to the wall clock. The host opens a
// lobby through the relay, the client joins it by its identifier; each sees
// the other's bike ride, its name and its chat lines; when the host goes, the
// client is told why.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/game/multiplayer/GameProcess.h"
#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"

namespace openride::multiplayer::test {
namespace {

using Json = nlohmann::json;
using services::testing::ServerProcess;
using services::testing::ServicesClient;

const std::string kHostClosed = "O Host fechou o servidor.";
const std::string kJoinFailure =
    "Não foi possivel se conectar, Talvez o Host tenha fechado o servidor ou o servidor está cheio. \nError message: ";

/// What the menu's wallet watches: the failure it showed the player.
const char* const kShownError = "DinheiroCarteira.shownError";

std::string address(const ServerProcess& server) { return "127.0.0.1:" + std::to_string(server.httpPort()); }

/// The identifier of the lobby named `name`, once the services list it (empty after `seconds`).
std::string waitForLobby(ServicesClient& api, const std::string& name, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    auto page = api.post("/v1/lobbies/query", Json::object());
    if (page.status == 200)
      for (const Json& lobby : page.body.at("results"))
        if (lobby.at("name") == name) return lobby.at("id");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return {};
}

Json hostScript(double seconds, const std::string& lobbyName) {
  return {{"seconds", seconds}, {"every", 30}, {"realtime", true},
          {"prefs", {{"Mode", 0}, {"LobbyName", lobbyName}, {"LobbyMaxPlayers", 4}, {"playername", "Hosty"},
                     {"jm", 0}}},
          {"watchPrefs", {"error"}}, {"watch", {kShownError}},
          {"input", {{{"at", 4.0}, {"press", "Throttle"}}, {{"at", 8.0}, {"release", "Throttle"}},
                     {{"at", 7.0}, {"type", "ola do host"}, {"into", "Message"}},
                     {{"at", 7.5}, {"click", "MessageSend"}}}}};
}

Json clientScript(double seconds, const std::string& lobbyId) {
  return {{"seconds", seconds}, {"every", 30}, {"realtime", true},
          {"prefs", {{"Mode", 1}, {"ID", lobbyId}, {"playername", "Clienta"}, {"jm", 0}}},
          {"watchPrefs", {"error"}}, {"watch", {kShownError}},
          {"input", {{{"at", 4.0}, {"press", "Throttle"}}, {{"at", 8.0}, {"release", "Throttle"}},
                     {{"at", 8.5}, {"type", "oi do cliente"}, {"into", "Message"}},
                     {{"at", 9.0}, {"click", "MessageSend"}}}}};
}

/// Where the named rider's bike was on each line that shows it.
std::vector<std::vector<float>> trackOf(const std::vector<Json>& lines, const std::string& rider, bool local) {
  std::vector<std::vector<float>> track;
  for (const Json& l : lines) {
    if (!l.contains("bikes")) continue;
    for (const Json& b : l["bikes"])
      if (b["name"] == rider && b["local"] == local) track.push_back(b["pos"].get<std::vector<float>>());
  }
  return track;
}

float farthest(const std::vector<std::vector<float>>& track) {
  float most = 0;
  for (const auto& p : track) most = std::max(most, std::hypot(p[0] - track[0][0], p[2] - track[0][2]));
  return most;
}

bool consoleHas(const std::vector<Json>& lines, const std::string& text) {
  for (const Json& l : lines)
    if (l.contains("console"))
      for (const Json& c : l["console"])
        if (c == text) return true;
  return false;
}

/// The failure text of a line: still stored under "error", or, once back in the
/// menu whose wallet shows it and clears the key, the text the wallet showed.
std::string errorOf(const Json& line) {
  if (line.contains("prefs") && line["prefs"]["error"].is_string() &&
      !line["prefs"]["error"].get<std::string>().empty())
    return line["prefs"]["error"];
  if (line.contains("watch") && line["watch"][kShownError].is_string()) return line["watch"][kShownError];
  return {};
}

std::optional<double> firstErrorTime(const std::vector<Json>& lines, const std::string& text) {
  for (const Json& l : lines)
    if (errorOf(l) == text) return l["t"].get<double>();
  return std::nullopt;
}

TEST(Room, TwoGamesRideChatAndTheClientIsToldWhenTheHostLeaves) {
  ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  ServicesClient api(server.httpPort());
  api.signIn();

  GameProcess host("host", "CytyPlay", hostScript(16, "Sala E2E"), address(server));
  const std::string lobby = waitForLobby(api, "Sala E2E", 15);
  ASSERT_FALSE(lobby.empty()) << host.log();
  GameProcess client("client", "CytyPlay", clientScript(22, lobby), address(server));
  EXPECT_EQ(host.wait(40), 0) << host.log();
  EXPECT_EQ(client.wait(40), 0) << client.log();
  const std::vector<Json> seenByHost = host.lines(), seenByClient = client.lines();

  // Each sees the other's bike, under the other's name, and sees it ride.
  const auto clientOnHost = trackOf(seenByHost, "Clienta", false);
  const auto hostOnClient = trackOf(seenByClient, "Hosty", false);
  ASSERT_GE(clientOnHost.size(), 5u) << host.log();
  ASSERT_GE(hostOnClient.size(), 5u) << client.log();
  EXPECT_GT(farthest(clientOnHost), 5.0f);
  EXPECT_GT(farthest(hostOnClient), 5.0f);

  // Chat both ways: every line on both consoles, under the sender's name.
  for (const std::vector<Json>* lines : {&seenByHost, &seenByClient}) {
    EXPECT_TRUE(consoleHas(*lines, "Hosty: ola do host"));
    EXPECT_TRUE(consoleHas(*lines, "Clienta: oi do cliente"));
  }

  // The host quit at 16 s of its run: the client learns it within a few seconds.
  const std::optional<double> told = firstErrorTime(seenByClient, kHostClosed);
  ASSERT_TRUE(told.has_value()) << client.log();
  EXPECT_LT(*told, 16 + 6.0);
  EXPECT_EQ(seenByClient.back()["scene"], "1Menu") << "the client is back in the menu";
  EXPECT_FALSE(firstErrorTime(seenByHost, kHostClosed).has_value());
}

TEST(Room, TheHostDropsAKilledClientsBikeAndEndsTheRoomAfterTenSecondsWithoutFocus) {
  ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  ServicesClient api(server.httpPort());
  api.signIn();
  Json script = hostScript(34, "SalaFoco");
  // The focus goes late enough for the killed client to time out first even on a slow machine.
  script["input"].push_back({{"at", 18.0}, {"focus", false}});
  GameProcess host("unfocused", "CytyPlay", script, address(server));
  const std::string lobby = waitForLobby(api, "SalaFoco", 15);
  ASSERT_FALSE(lobby.empty()) << host.log();
  {
    GameProcess client("killed", "CytyPlay", clientScript(30, lobby), address(server));
    std::this_thread::sleep_for(std::chrono::seconds(8));
    client.kill();
  }
  EXPECT_EQ(host.wait(60), 0) << host.log();
  const std::vector<Json> lines = host.lines();
  ASSERT_GE(lines.size(), 40u);
  auto at = [&](double t) -> const Json& {
    for (const Json& l : lines)
      if (l["t"].get<double>() >= t) return l;
    return lines.back();
  };
  // The client's bike was there, and went once its silence passed the transport's time-out.
  EXPECT_FALSE(trackOf(lines, "Clienta", false).empty());
  bool clientStayed = false;
  for (const Json& b : at(17.5)["bikes"]) clientStayed = clientStayed || b["name"] == "Clienta";
  EXPECT_FALSE(clientStayed) << "the killed client's bike is still on the host";
  EXPECT_EQ(at(17.5)["scene"], "CytyPlay") << "the room goes on";
  // Focus lost at 18 s: still in the room 8 s later, back in the menu after 10 s and the lobby gone.
  EXPECT_EQ(at(26.0)["scene"], "CytyPlay");
  EXPECT_EQ(lines.back()["scene"], "1Menu");
  EXPECT_TRUE(waitForLobby(api, "SalaFoco", 0.5).empty()) << "the host deleted its lobby on leaving";
}

TEST(Room, AJoinToALobbyThatIsNotThereStoresTheJoinFailure) {
  ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  Json script = clientScript(10, "00000000-0000-0000-0000-000000000000");
  script.erase("input");
  GameProcess client("lost", "CytyPlay", script, address(server));
  EXPECT_EQ(client.wait(30), 0) << client.log();
  const std::vector<Json> lines = client.lines();
  ASSERT_FALSE(lines.empty());
  const std::string error = errorOf(lines.back());
  EXPECT_EQ(error.rfind(kJoinFailure, 0), 0u) << error;
  EXPECT_GT(error.size(), kJoinFailure.size()) << "the service's own message follows";
  EXPECT_TRUE(trackOf(lines, "Clienta", true).empty()) << "no room, no bike";
  EXPECT_EQ(lines.back()["scene"], "1Menu");
}

TEST(Room, TheKeepAliveHoldsTheLobbyPastTheTimeoutAndAKilledHostsLobbyExpires) {
  ServerProcess server({"--lobby-timeout", "16"});
  ASSERT_TRUE(server.started()) << server.log();
  ServicesClient api(server.httpPort());
  api.signIn();

  GameProcess host("kept", "CytyPlay", hostScript(60, "Sala Viva"), address(server));
  const std::string lobby = waitForLobby(api, "Sala Viva", 15);
  ASSERT_FALSE(lobby.empty()) << host.log();
  GameProcess client("orphan", "CytyPlay", clientScript(32, lobby), address(server));
  const auto clientStarted = std::chrono::steady_clock::now();
  // Past the timeout, the pings every 13 s keep the lobby listed.
  std::this_thread::sleep_for(std::chrono::seconds(22));
  EXPECT_EQ(waitForLobby(api, "Sala Viva", 1), lobby) << host.log();

  // Killed, the host pings no more: the lobby goes, and its client is told.
  const auto killedAt = std::chrono::steady_clock::now();
  host.kill();
  bool expired = false;
  while (!expired && std::chrono::steady_clock::now() - killedAt < std::chrono::seconds(30)) {
    expired = waitForLobby(api, "Sala Viva", 0.5).empty();
  }
  EXPECT_TRUE(expired) << "the lobby outlived its host";
  // The client's run ended some seconds after the kill; by then it knew, and was back in the menu.
  EXPECT_EQ(client.wait(30), 0) << client.log();
  const std::vector<Json> lines = client.lines();
  const std::optional<double> told = firstErrorTime(lines, kHostClosed);
  ASSERT_TRUE(told.has_value()) << client.log();
  // The client's clock started a little after its process did, so this is the kill at the latest.
  const double killedAtOnClient = std::chrono::duration<double>(killedAt - clientStarted).count();
  EXPECT_LT(*told - killedAtOnClient, 8.0) << "told more than a few seconds after a SIGKILL: the transport's "
                                              "silence time-out is 4 s in the city";
  const Json* secondAfter = nullptr;
  for (const Json& l : lines)
    if (!secondAfter && l["t"].get<double>() > *told + 1.0) secondAfter = &l;
  ASSERT_NE(secondAfter, nullptr) << "the run ended as it was told";
  EXPECT_EQ((*secondAfter)["scene"], "1Menu") << "a second after being told, still not in the menu";
  EXPECT_EQ(lines.back()["scene"], "1Menu");
}

}  // namespace
}  // namespace openride::multiplayer::test
