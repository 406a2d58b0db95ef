// The server as an operator runs it: --help, bad arguments, signals, and a
// database file that keeps lobbies across restarts without keeping tokens.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"
#include "tests/support/TempFolder.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// Fixes the exit codes that scripts can rely on: 0 for --help and 2 for arguments the server
// cannot use. Each run replaces `output`, so the text checks refer to the run just before them.
TEST(ServerProcessTest, HelpAndBadArguments) {
  std::string output;
  EXPECT_EQ(runServerToEnd({"--help"}, output), 0);
  for (const char* option : {"--lobby-timeout", "--token-lifetime", "--max-header-bytes", "--max-headers",
                             "--max-body", "--header-timeout", "--idle-timeout",
                             "--connections-per-address", "--sign-ins-per-address",
                             "--lobbies-per-player", "--relay-binds-per-second",
                             "--relay-datagrams-per-second"})
    EXPECT_NE(output.find(option), std::string::npos) << option << " is not in --help";
  EXPECT_EQ(runServerToEnd({"--http", "nonsense"}, output), 2);
  EXPECT_NE(output.find("--http"), std::string::npos) << output;
  EXPECT_EQ(runServerToEnd({"--frobnicate", "1"}, output), 2);
  EXPECT_NE(output.find("unknown option"), std::string::npos) << output;
  // The last three cases are known options with values out of range or not numeric, unlike the
  // unknown option above.
  EXPECT_EQ(runServerToEnd({"--lobby-timeout", "-1"}, output), 2);
  EXPECT_EQ(runServerToEnd({"--max-headers", "0"}, output), 2);
  EXPECT_EQ(runServerToEnd({"--token-lifetime", "soon"}, output), 2);
}

TEST(ServerProcessTest, StopsCleanlyOnSigintAndLogsOneLinePerRequest) {
  ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  ServicesClient client(server.httpPort());
  client.signIn();
  client.post("/v1/lobbies/query", Json::object());
  client.get("/v1/lobbies/none");
  // The log is read only after the process has ended, so that the lines of the last request have
  // been written.
  EXPECT_EQ(server.stop(SIGINT), 0) << server.log();
  const std::string log = server.log();
  EXPECT_NE(log.find("POST /v1/auth/anonymous 200"), std::string::npos) << log;
  EXPECT_NE(log.find("POST /v1/lobbies/query 200"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /v1/lobbies/none 404"), std::string::npos) << log;
  EXPECT_EQ(log.find(client.token()), std::string::npos) << "the token must never be logged";
}

TEST(ServerProcessTest, DatabaseFileKeepsLobbiesAndPlayersButNoToken) {
  const test::TempFolder folder("services-db");
  const std::string db = folder / "services.db";
  std::string token, lobbyId;
  {
    ServerProcess server({"--db", db});
    ASSERT_TRUE(server.started()) << server.log();
    ServicesClient client(server.httpPort());
    client.signIn();
    token = client.token();
    lobbyId = client.createLobby("Persistente", 3).at("id");
    // The server must have exited before the file is read below. The inner scope then ends its
    // client and process before a second server opens the same database.
    EXPECT_EQ(server.stop(SIGTERM), 0);
  }
  std::string bytes;
  // With SQLite's write-ahead log, recent rows may still be in the "-wal" file and not in the main
  // one, so both are searched. If the log file is absent, it adds nothing.
  for (const char* suffix : {"", "-wal"}) {
    std::ifstream in(db + suffix, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    bytes += s.str();
  }
  // Finding the lobby's name first proves that the bytes read hold real data; without it, the
  // missing token below would mean little.
  EXPECT_NE(bytes.find("Persistente"), std::string::npos) << "the lobby is in the file";
  EXPECT_EQ(bytes.find(token), std::string::npos) << "the token is stored only as a hash";

  ServerProcess restarted({"--db", db});
  ASSERT_TRUE(restarted.started()) << restarted.log();
  ServicesClient again(restarted.httpPort());
  // The new client does not sign in but reuses the token from before the restart. The 200 below
  // shows that the stored form is enough to recognise it.
  again.setToken(token);
  Reply lobby = again.get("/v1/lobbies/" + lobbyId);
  EXPECT_EQ(lobby.status, 200) << lobby.message();
  EXPECT_EQ(lobby.body.value("name", ""), "Persistente");
  EXPECT_EQ(restarted.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace openride::services::testing
