// What the command lines refuse, and with what words: numbers a run cannot
// use, settings the game does not have, options that do not exist.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "services/ServerCommandLine.h"
#include "tests/support/ChildProcess.h"

namespace openride::app {
namespace {

// Puts a program name in front, as main() would receive it, and turns a failed result into nullopt
// plus its message. The pointers in argv reach into the strings of args, so they are collected
// only after the insert, which may move those strings. On success `error` is left as it was.
std::optional<Options> parse(std::vector<std::string> args, std::string& error) {
  args.insert(args.begin(), "openride");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Result<Options> parsed = parseCommandLine(static_cast<int>(argv.size()), argv.data());
  if (!parsed) {
    error = parsed.message();
    return std::nullopt;
  }
  return parsed.value();
}

// `says` is a piece the message must contain, not the whole of it.
struct Refusal {
  std::vector<std::string> args;
  std::string says;
};

// The first row for each option spells out the full range message; the others look for the part
// that matters to them. The rows cover text that reads as no finite number, a trailing unit
// ("3s"), an empty value, a fraction where a whole number is due, and finite values outside the
// range, such as 1e7 seconds against a limit of 1000000.
TEST(CommandLineNumbers, NonFiniteAndOutOfRangeValuesAreRefusedWithTheirRange) {
  const std::vector<Refusal> cases = {
      {{"--seconds", "nan"}, "--seconds expects a number above 0 and at most 1000000, got \"nan\""},
      {{"--seconds", "inf"}, "got \"inf\""},
      {{"--seconds", "-inf"}, "got \"-inf\""},
      {{"--seconds", "0"}, "above 0"},
      {{"--seconds", "1e7"}, "at most 1000000"},
      {{"--seconds", "3s"}, "got \"3s\""},
      {{"--seconds", ""}, "got \"\""},
      {{"--frames", "1e30"}, "--frames expects a whole number from 1 to 1000000000, got \"1e30\""},
      {{"--frames", "2.5"}, "a whole number"},
      {{"--frames", "0"}, "from 1"},
      {{"--frames", "-3"}, "from 1"},
      {{"--frames", "nan"}, "got \"nan\""},
      {{"--frame-delta", "1e-300"}, "--frame-delta expects a number from 0.0001 to 1, got \"1e-300\""},
      {{"--frame-delta", "nan"}, "got \"nan\""},
      {{"--frame-delta", "inf"}, "got \"inf\""},
      {{"--frame-delta", "2"}, "to 1"},
      {{"--frames"}, "--frames needs a value"},
  };
  for (const Refusal& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
    std::string error;
    // The last case has no value after its option, so args[1] is read only when it exists.
    EXPECT_FALSE(parse(c.args, error)) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "") << " was accepted";
    EXPECT_NE(error.find(c.says), std::string::npos) << "error: " << error << "\nexpected it to say: " << c.says;
  }
}

// The upper limits belong to their ranges, and so do the lower ones of frames and frame delta.
// Seconds must be above 0, so 0.5 stands in for its lower end. The comparisons are exact: a value
// that was clamped or nudged on the way would fail.
TEST(CommandLineNumbers, ValuesAtTheLimitsAreKept) {
  std::string error;
  auto o = parse({"--seconds", "1000000", "--frames", "1000000000", "--frame-delta", "0.0001"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->seconds, 1e6);
  EXPECT_EQ(*o->frames, 1000000000L);
  EXPECT_EQ(o->frameDelta, 1e-4);
  o = parse({"--seconds", "0.5", "--frames", "1", "--frame-delta", "1"}, error);
  ASSERT_TRUE(o) << error;
  EXPECT_EQ(*o->seconds, 0.5);
  EXPECT_EQ(*o->frames, 1L);
  EXPECT_EQ(o->frameDelta, 1.0);
}

TEST(CommandLineSettings, AnUnknownKeyIsRefusedWithTheKnownOnes) {
  std::string error;
  EXPECT_FALSE(parse({"--set", "nosuchkey=1"}, error));
  EXPECT_NE(error.find("unknown setting \"nosuchkey\""), std::string::npos) << error;
  // The refusal must list the keys the program itself reports, so a newly added setting is checked
  // here without editing the test.
  for (const std::string& key : knownSettingKeys()) EXPECT_NE(error.find(key), std::string::npos) << key;

  // Only the first '=' separates key from value: "dataFolder=/tmp/x=y" gives the value "/tmp/x=y".
  // Repeated --set options are kept in the order given.
  auto o = parse({"--set", "servicesAddress=off", "--set", "dataFolder=/tmp/x=y"}, error);
  ASSERT_TRUE(o) << error;
  ASSERT_EQ(o->settings.size(), 2u);
  EXPECT_EQ(o->settings[1], (std::pair<std::string, std::string>{"dataFolder", "/tmp/x=y"}));
}

TEST(CommandLineOptions, AnUnknownOptionIsCalledOneInBothPrograms) {
  std::string error;
  EXPECT_FALSE(parse({"--bogus"}, error));
  EXPECT_EQ(error, "unknown option \"--bogus\" (see --help)");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The server's wording has no quotes around the option, unlike the game's. An unknown option is
  // named whether it stands alone, has a value after it or follows a valid option; a word without
  // dashes gets its own message.
  const std::vector<Case> server = {
      {{"--bogus"}, "unknown option --bogus (see --help)"},
      {{"--bogus", "1"}, "unknown option --bogus (see --help)"},
      {{"--http", "127.0.0.1:0", "--bogus"}, "unknown option --bogus (see --help)"},
      {{"stray"}, "unexpected argument stray (see --help)"},
      {{"--http"}, "--http needs a value"},
  };
  for (const Case& c : server) {
    services::ServerOptions options;
    std::string message;
    EXPECT_EQ(services::parseServerCommandLine(c.args, options, message), services::CommandLineResult::Error);
    EXPECT_EQ(message, c.message);
  }
}

// The real binaries: what main() prints and returns.
TEST(CommandLinePrograms, PrintTheirVersionAndRefuseBadNumbersWithExitTwo) {
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string says;
  };
  const std::string version = OPENRIDE_EXPECTED_VERSION;
  const std::vector<Case> cases = {
      {{OPENRIDE_GAME_BINARY, "--version"}, 0, "openride " + version + "\n"},
      {{OPENRIDE_SERVICES_BINARY, "--version"}, 0, "openride-services " + version + "\n"},
      {{OPENRIDE_GAME_BINARY, "--headless", "--seconds", "nan"}, 2, "--seconds expects a number"},
      {{OPENRIDE_GAME_BINARY, "--headless", "--frames", "1e30"}, 2, "--frames expects a whole number"},
      {{OPENRIDE_GAME_BINARY, "--set", "nosuchkey=1"}, 2, "unknown setting \"nosuchkey\""},
      {{OPENRIDE_SERVICES_BINARY, "--bogus"}, 2, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    // The time limit matters for the bad numbers: a game that accepted one could otherwise keep
    // running and hold up the test.
    test::ChildRun run = test::runChild(c.args, {{}, std::chrono::seconds(30)});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << ": " << run.output;
    // A version run must print exactly its one line, newline included; a refusal may print more
    // around the expected words.
    if (c.exitCode == 0) EXPECT_EQ(run.output, c.says);
    else EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
  }
}

}  // namespace
}  // namespace openride::app
