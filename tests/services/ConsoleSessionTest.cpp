// The console's page and its session: off without a key, a login that turns
// the key into an HTTP-only same-site cookie, a token on every change, and
// the key's ways in (file, environment) as an operator starts the server.
#include <cstdlib>

#include "tests/services/OperatorClient.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using Json = nlohmann::json;

// These tests look at the operator's access from three sides. A server without a key must answer
// 404 for the console and the admin API. With a key, OperatorClient plays the browser: it logs in,
// keeps the cookie and console token, and sends them with later requests, until logout or too many
// wrong keys shut it out. The last test starts server processes itself to check where the key may
// come from and which keys are refused at startup.
class ConsoleOffTest : public ServicesFixture {};

TEST_F(ConsoleOffTest, WithoutAnOperatorKeyTheConsoleAndAdminApiDoNotExist) {
  for (const char* path : {"/console", "/console/console.js", "/v1/admin/lobbies"}) {
    OperatorClient client(server_->httpPort());
    // At 25 characters this is longer than the minimum of 16, so the 404 cannot be put down to a
    // short key.
    client.bearer = "any-key-at-all-0123456789";
    OperatorReply reply = client.get(path);
    EXPECT_EQ(reply.status, 404) << path;
    EXPECT_NE(reply.message().find("--operator-key"), std::string::npos) << path << ": " << reply.message();
  }
  EXPECT_EQ(OperatorClient(server_->httpPort()).post("/console/login", R"({"key": "x"})").status, 404);
}

class ConsoleSessionTest : public OperatorFixture {};

// The steps build on each other: failed logins leave no cookie, the good login fills cookie and
// consoleToken, and the later checks vary one of the two while the other stays valid.
TEST_F(ConsoleSessionTest, LoginGivesAnHttpOnlySameSiteCookieAndChangesNeedTheSessionToken) {
  OperatorClient browser(server_->httpPort());
  OperatorReply loginPage = browser.get("/console");
  ASSERT_EQ(loginPage.status, 200);
  EXPECT_NE(loginPage.text.find("login-form"), std::string::npos) << "no session: the login form";
  EXPECT_NE(loginPage.header("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
  EXPECT_EQ(loginPage.header("Cache-Control"), "no-store");

  // A well-formed login with a wrong key gets 401, while a body that is not the expected JSON gets
  // 400.
  EXPECT_EQ(browser.login("operator-key-for-tests-wrong-one").status, 401);
  EXPECT_EQ(browser.post("/console/login", R"({"secret": "x"})").status, 400);
  EXPECT_EQ(browser.post("/console/login", "key=" + std::string(kKey)).status, 400)
      << "a form post is not a login: the page sends JSON";
  EXPECT_TRUE(browser.cookie.empty());

  OperatorReply login = browser.login(kKey);
  ASSERT_EQ(login.status, 200) << login.message();
  const std::string setCookie = login.header("Set-Cookie");
  for (const char* attribute : {"HttpOnly", "SameSite=Strict", "Path=/"})
    EXPECT_NE(setCookie.find(attribute), std::string::npos) << setCookie;
  EXPECT_EQ(setCookie.find(kKey), std::string::npos) << "the cookie holds a session id, not the key";
  EXPECT_EQ(browser.consoleToken.size(), 64u);

  OperatorReply page = browser.get("/console");
  EXPECT_NE(page.text.find("panel-rooms"), std::string::npos) << "logged in: the console";
  // The session endpoint gives out the same token as the login did, so a page that is loaded again
  // can get it back.
  EXPECT_EQ(browser.get("/console/session").body.value("csrfToken", ""), browser.consoleToken);
  EXPECT_EQ(browser.get("/console/console.js").header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(browser.get("/console/console.html").status, 404) << "pages come only from /console";
  EXPECT_EQ(browser.get("/v1/admin/lobbies").status, 200) << "reading needs only the cookie";

  // Another site can make the browser send the cookie (were it not strict) but cannot read the token.
  auto host = player();
  const std::string lobbyPath = "/v1/admin/lobbies/" + host->createLobby("Target", 2).at("id").get<std::string>();
  const std::string token = browser.consoleToken;
  // The three forgeries are no token, one of the right length with wrong content, and the first 63
  // of the 64 real characters. The last would pass a comparison that only looked at a prefix.
  for (const std::string& forged : {std::string(), std::string(64, '0'), token.substr(0, 63)}) {
    browser.consoleToken = forged;
    EXPECT_EQ(browser.del(lobbyPath).status, 403) << "token \"" << forged << "\"";
    // Logout needs the token too. If a forged one were accepted, the session would be gone and the
    // remaining steps would fail.
    EXPECT_EQ(browser.post("/console/logout", "").status, 403);
  }
  browser.consoleToken = token;
  // The same request now succeeds, which also proves that the lobby was still there and none of
  // the refused deletes had touched it.
  EXPECT_EQ(browser.del(lobbyPath).status, 204);

  OperatorClient other(server_->httpPort());
  ASSERT_EQ(other.login(kKey).status, 200);
  EXPECT_NE(other.cookie, browser.cookie);
  EXPECT_NE(other.consoleToken, browser.consoleToken);
  // The other session keeps its own valid cookie and presents a token that is real but belongs to
  // the first one, so only a check per session can refuse it.
  other.consoleToken = browser.consoleToken;
  EXPECT_EQ(other.post("/console/logout", "").status, 403) << "one session's token is not another's";

  OperatorReply logout = browser.post("/console/logout", "");
  EXPECT_EQ(logout.status, 204);
  // Max-Age=0 tells a browser to drop the cookie at once.
  EXPECT_NE(logout.header("Set-Cookie").find("Max-Age=0"), std::string::npos);
  EXPECT_EQ(browser.get("/v1/admin/lobbies").status, 401) << "the session ended on the server";
  EXPECT_EQ(browser.get("/console/session").status, 401);
  EXPECT_NE(browser.get("/console").text.find("login-form"), std::string::npos);
  // Comes last so that the log covers all the logins above, good and bad.
  EXPECT_EQ(server_->log().find(kKey), std::string::npos) << "the key must never be logged";
}

TEST_F(ConsoleSessionTest, WrongKeysFromOneAddressAreCutOffForAMinute) {
  OperatorClient guesser(server_->httpPort());
  int refused = 0, limited = 0;
  for (int i = 0; i < 14; ++i) {
    const int status = guesser.login("operator-key-for-tests-guess-" + std::to_string(i)).status;
    // Each comparison adds 0 or 1. A status other than 401 or 429 counts in neither sum, so the
    // totals of 10 and 4 account for all 14 attempts.
    refused += status == 401;
    limited += status == 429;
  }
  EXPECT_EQ(refused, 10);
  EXPECT_EQ(limited, 4);
  EXPECT_EQ(guesser.login(kKey).status, 429) << "once limited, even the right key waits";
  // A request with the right key as bearer is held back as well, so guessing cannot be carried on
  // through the admin API.
  EXPECT_EQ(withKey()->get("/v1/admin/lobbies").status, 429) << "the bearer shares the allowance";
}

TEST(ConsoleKeyTest, KeyComesFromAFileOrTheEnvironmentAndMustBeLongEnough) {
  const test::TempFolder folder("console-key");
  std::string output;
  EXPECT_EQ(runServerToEnd({"--help"}, output), 0);
  for (const char* mention : {"--operator-key-file", "--operator-key", "OPENRIDE_OPERATOR_KEY", "ps"})
    EXPECT_NE(output.find(mention), std::string::npos) << mention << " is not in --help";

  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before a server reads them. "tooshort" has 8 characters of the 16 needed, and the
  // other file has only a line end, which must not count as a key.
  std::ofstream(folder / "short.key") << "tooshort\n";
  std::ofstream(folder / "empty.key") << "\n";
  struct Case {
    std::vector<std::string> args;
    const char* messageHas;
  } refused[] = {
      {{"--operator-key-file", folder / "missing.key"}, "cannot be read"},
      {{"--operator-key-file", folder / "empty.key"}, "holds no key"},
      {{"--operator-key-file", folder.path()}, "holds no key"},
      {{"--operator-key", ""}, "--operator-key"},
      {{"--operator-key-file", folder / "short.key"}, "at least 16"},
      {{"--operator-key", "short"}, "at least 16"},
  };
  // Every refused key must end the process with exit code 2 and a message that tells the operator
  // what is wrong.
  for (const Case& c : refused) {
    EXPECT_EQ(runServerToEnd(c.args, output), 2) << c.args[0];
    EXPECT_NE(output.find(c.messageHas), std::string::npos) << output;
  }

  const std::string key = "key-from-the-environment-0123";
  ::setenv("OPENRIDE_OPERATOR_KEY", key.c_str(), 1);
  // The process takes over the environment when it starts, so the variable is needed only around
  // this line. It is removed right after, so that servers started later by this test program do
  // not get a key.
  ServerProcess server;
  ::unsetenv("OPENRIDE_OPERATOR_KEY");
  ASSERT_TRUE(server.started()) << server.log();
  OperatorClient admin(server.httpPort());
  admin.bearer = key;
  EXPECT_EQ(admin.get("/v1/admin/lobbies").status, 200);
  EXPECT_EQ(server.stop(SIGTERM), 0);
}

}  // namespace
}  // namespace openride::services::testing
