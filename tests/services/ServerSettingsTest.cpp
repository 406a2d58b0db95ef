// Where the server's settings come from: the settings file, the environment
// and the command line, in that order of strength, with secrets kept out of
// addresses and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "services/ServerCommandLine.h"
#include "tests/support/TempFolder.h"

namespace openride::services {
namespace {

/// Sets environment variables for one scope.
class ScopedEnvironment {
 public:
  // Overwrites values already set. The list is kept because the destructor needs the names again.
  explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> values)
      : values_(std::move(values)) {
    for (const auto& [name, value] : values_) setenv(name.c_str(), value.c_str(), 1);
  }
  // Removes the variables and does not bring back earlier values, so it suits only names that
  // nothing else in the process depends on.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : values_) unsetenv(name.c_str());
  }

 private:
  std::vector<std::pair<std::string, std::string>> values_;
};

CommandLineResult parse(const std::vector<std::string>& args, ServerOptions& options,
                        std::string& message) {
  return parseServerCommandLine(args, options, message);
}

TEST(ServerSettingsTest, TheCommandLineWinsOverTheEnvironmentWhichWinsOverTheFile) {
  const test::TempFolder folder("settings");
  const std::string config = folder / "services.conf";
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is parsed.
  std::ofstream(config) << "# the fleet\n"
                           "store = postgresql://openride@db.internal/openride\n"
                           "cache = redis://cache.internal:6379\n"
                           "lobby-timeout = 11\n"
                           "relay-timeout = 12\n"
                           "threads = 3\n";
  // Each layer overrides just what it names. The lobby timeout stands only in the file and stays
  // 11; the relay timeout is 12 in the file and 22 here, so 22 wins; threads go from 3 to 4 to the
  // 5 of the command line.
  const ScopedEnvironment environment({{"OPENRIDE_SERVICES_RELAY_TIMEOUT", "22"},
                                       {"OPENRIDE_SERVICES_THREADS", "4"},
                                       {"OPENRIDE_SERVICES_DATABASE_PASSWORD", "from-the-environment"}});
  ServerOptions options;
  std::string message;
  ASSERT_EQ(parse({"--config", config, "--threads", "5"}, options, message), CommandLineResult::Run)
      << message;
  EXPECT_EQ(options.postgresLocation, "postgresql://openride@db.internal/openride");
  EXPECT_EQ(options.cacheLocation, "redis://cache.internal:6379");
  EXPECT_EQ(options.settings.lobbyTimeoutSeconds, 11);
  EXPECT_EQ(options.settings.relayTimeoutSeconds, 22);
  EXPECT_EQ(options.httpThreads, 5);
  EXPECT_EQ(options.databasePassword, "from-the-environment");

  std::ofstream(config) << "lobby-timout = 3\n";
  EXPECT_EQ(parse({"--config", config}, options, message), CommandLineResult::Error);
  EXPECT_EQ(message, config + ":1: unknown setting lobby-timout");
  // No arguments are passed this time, so the bad value can come only from the environment, and
  // the error names the variable instead of an option. The variables set earlier are still in
  // force, but their values are valid.
  const ScopedEnvironment wrong({std::pair<std::string, std::string>{"OPENRIDE_SERVICES_LOBBY_TIMEOUT", "soon"}});
  EXPECT_EQ(parse({}, options, message), CommandLineResult::Error);
  EXPECT_EQ(message, "OPENRIDE_SERVICES_LOBBY_TIMEOUT: cannot use \"soon\" (see --help)");
}

TEST(ServerSettingsTest, AddressesWithAPasswordAreRefusedWithoutRepeatingIt) {
  // The password can hide in three places: after the user name, in the query part, or after a bare
  // colon with no user. Each must be refused with a message that says "password" but does not
  // quote the secret, since messages end up in terminals and logs.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--store", "postgresql://openride:hunter2secret@db/openride"},
        {"--store", "postgres://db/openride?password=hunter2secret"},
        {"--cache", "redis://:hunter2secret@cache:6379"}}) {
    ServerOptions options;
    std::string message;
    EXPECT_EQ(parse(args, options, message), CommandLineResult::Error) << args[1];
    EXPECT_NE(message.find("password"), std::string::npos) << message;
    EXPECT_EQ(message.find("hunter2secret"), std::string::npos) << message;
  }
  const test::TempFolder folder("settings");
  // The file ends in a line break, as editors leave it, and the expected password below has none.
  std::ofstream(folder / "db.password") << "from-a-file\n";
  ServerOptions options;
  std::string message;
  ASSERT_EQ(parse({"--store", "sqlite:" + (folder / "s.db"), "--database-password-file", folder / "db.password"},
                  options, message),
            CommandLineResult::Run)
      << message;
  // The "sqlite:" prefix chooses the kind of store and is cut off, so only the path remains and
  // the PostgreSQL location stays empty.
  EXPECT_EQ(options.databasePath, folder / "s.db");
  EXPECT_TRUE(options.postgresLocation.empty());
  EXPECT_EQ(options.databasePassword, "from-a-file");
}

// Without any address both halves run. Naming one address turns the other half off, and naming
// both brings both back, whatever their order.
TEST(ServerSettingsTest, OneAddressAloneServesOnlyItsHalf) {
  struct Case {
    std::vector<std::string> args;
    bool http, relay;
  };
  for (const Case& c : std::vector<Case>{{{}, true, true},
                                         {{"--http", "127.0.0.1:0"}, true, false},
                                         {{"--relay", "127.0.0.1:0"}, false, true},
                                         {{"--relay", "127.0.0.1:0", "--http", "127.0.0.1:0"}, true, true}}) {
    ServerOptions options;
    std::string message;
    ASSERT_EQ(parse(c.args, options, message), CommandLineResult::Run) << message;
    // The arguments are printed because a bare true or false would not tell which case failed.
    EXPECT_EQ(options.serveHttp, c.http) << ::testing::PrintToString(c.args);
    EXPECT_EQ(options.serveRelay, c.relay) << ::testing::PrintToString(c.args);
  }
}

}  // namespace
}  // namespace openride::services
