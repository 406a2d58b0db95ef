#include "services/ServerCommandLine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace openride::services {
namespace {

bool parseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string portText = text.substr(colon + 1);
  char* end = nullptr;
  const long value = std::strtol(portText.c_str(), &end, 10);
  if (*end != '\0' || value < 0 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

bool parseNumber(const std::string& text, double most, double& out) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0) || value > most) return false;
  out = value;
  return true;
}

bool parseSeconds(const std::string& text, double& out) { return parseNumber(text, 86400, out); }

template <class Whole>
bool parseWhole(const std::string& text, long most, Whole& out) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > most) return false;
  out = static_cast<Whole>(value);
  return true;
}

// Ten years: a token lifetime past that is as good as none.
constexpr double kLongestTokenLifetime = 10 * 365 * 86400.0;

// The options that take a value; anything else that is not --help or
// --version is unknown, whether or not a value follows it.
constexpr std::array<const char*, 22> kValueOptions = {
    "--http",           "--relay",          "--relay-public",         "--db",
    "--lobby-timeout",  "--relay-timeout",  "--threads",              "--token-lifetime",
    "--max-header-bytes", "--max-headers",  "--max-body",             "--header-timeout",
    "--idle-timeout",   "--connections-per-address", "--sign-ins-per-address", "--lobbies-per-player",
    "--lobbies-per-address", "--relay-binds-per-second", "--relay-datagrams-per-second",
    "--operator-key", "--operator-key-file", "--adverts"};

bool takesValue(const std::string& arg) {
  return std::any_of(kValueOptions.begin(), kValueOptions.end(), [&](const char* o) { return arg == o; });
}

}  // namespace

// The file's text without its trailing line break or spaces.
bool readOperatorKeyFile(const std::string& path, std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  key = text.str();
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
    key.pop_back();
  return true;
}

#ifndef OPENRIDE_VERSION
#define OPENRIDE_VERSION "0.0.0"
#endif

std::string serverVersion() { return std::string("openride-services ") + OPENRIDE_VERSION + "\n"; }

std::string serverUsage() {
  return std::string("usage: openride-services [options]\n"
         "The cloud services of OpenRide: anonymous sign-in, lobbies and the relay.\n"
         "Prints \"openride-services listening http=HOST:PORT relay=HOST:PORT\" once ready;\n"
         "stops cleanly on SIGINT or SIGTERM.\n"
         "\n"
         "  --http HOST:PORT        HTTP API address (default 127.0.0.1:7350; port 0 picks one)\n"
         "  --relay HOST:PORT       relay UDP address, IPv4 (default 127.0.0.1:7351; port 0 picks one)\n"
         "  --relay-public HOST     relay host given to players (default: the --relay host)\n"
         "  --db FILE               SQLite database file (default: in memory, lost on exit)\n"
         "  --lobby-timeout S       seconds without heartbeat before a lobby is removed (default 30)\n"
         "  --relay-timeout S       seconds of host silence before an allocation is freed (default 30)\n"
         "  --threads N             HTTP event-loop threads (default 8)\n"
         "  --token-lifetime S      seconds a sign-in's token stays valid (default 604800, a week)\n"
         "\n"
         "Limits on each HTTP connection and request:\n"
         "  --max-header-bytes N    largest request header (default 16384)\n"
         "  --max-headers N         most header fields in one request (default 64)\n"
         "  --max-body N            largest request body in bytes (default 65536)\n"
         "  --header-timeout S      seconds to send a header from its first byte, and again the body (default 5)\n"
         "  --idle-timeout S        seconds an idle connection stays open (default 30)\n"
         "  --connections-per-address N  open connections from one address (default 64)\n"
         "\n"
         "Rates, per minute unless marked:\n"
         "  --sign-ins-per-address N     anonymous sign-ins from one address (default 60)\n"
         "  --lobbies-per-player N       lobbies one player creates (default 30)\n"
         "  --lobbies-per-address N      lobbies created from one address (default 120)\n"
         "  --relay-binds-per-second N   relay binds answered per second per address (default 20)\n"
         "  --relay-datagrams-per-second N  datagrams forwarded per second per peer (default 2000)\n"
         "  --adverts DIR           serve house adverts from DIR/creatives.json (default: none)\n"
         "  --version               print the version\n"
         "\n"
         "The operator's console (a web page at /console and JSON under /v1/admin) is on only\n"
         "with an operator key of at least 16 characters:\n"
         "  --operator-key-file FILE  read the key from FILE (keeps it out of `ps`; preferred)\n"
         "  --operator-key KEY        the key itself (visible to every user in `ps`)\n"
         "  ") + kOperatorKeyVariable + "  environment variable read when neither is given\n"
         "  --help                  show this text\n";
}

CommandLineResult parseServerCommandLine(const std::vector<std::string>& args,
                                         ServerOptions& options, std::string& message) {
  if (const char* key = std::getenv(kOperatorKeyVariable)) options.operatorKey = key;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") return CommandLineResult::Help;
    if (arg == "--version") return CommandLineResult::Version;
    if (!takesValue(arg)) {
      message = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + arg + " (see --help)";
      return CommandLineResult::Error;
    }
    if (i + 1 >= args.size()) {
      message = arg + " needs a value";
      return CommandLineResult::Error;
    }
    const std::string& value = args[++i];
    ServiceSettings& settings = options.settings;
    bool ok = true;
    if (arg == "--http") {
      ok = parseHostPort(value, options.httpHost, options.httpPort);
    } else if (arg == "--relay") {
      ok = parseHostPort(value, options.relayHost, options.relayPort);
    } else if (arg == "--relay-public") {
      options.relayPublicHost = value;
    } else if (arg == "--db") {
      ok = !value.empty();
      options.databasePath = value;
    } else if (arg == "--lobby-timeout") {
      ok = parseSeconds(value, options.settings.lobbyTimeoutSeconds);
    } else if (arg == "--relay-timeout") {
      ok = parseSeconds(value, options.settings.relayTimeoutSeconds);
    } else if (arg == "--threads") {
      ok = parseWhole(value, 256, options.httpThreads);
    } else if (arg == "--token-lifetime") {
      ok = parseNumber(value, kLongestTokenLifetime, settings.tokenLifetimeSeconds);
    } else if (arg == "--max-header-bytes") {
      ok = parseWhole(value, 1 << 20, settings.maxHeaderBytes);
    } else if (arg == "--max-headers") {
      ok = parseWhole(value, 10000, settings.maxHeaderCount);
    } else if (arg == "--max-body") {
      ok = parseWhole(value, 64 << 20, settings.maxBodyBytes);
    } else if (arg == "--header-timeout") {
      ok = parseSeconds(value, settings.headerTimeoutSeconds);
    } else if (arg == "--idle-timeout") {
      ok = parseSeconds(value, settings.idleTimeoutSeconds);
    } else if (arg == "--connections-per-address") {
      ok = parseWhole(value, 100000, settings.connectionsPerAddress);
    } else if (arg == "--sign-ins-per-address") {
      ok = parseWhole(value, 1000000, settings.signInsPerAddress);
    } else if (arg == "--lobbies-per-player") {
      ok = parseWhole(value, 1000000, settings.lobbyCreatesPerPlayer);
    } else if (arg == "--lobbies-per-address") {
      ok = parseWhole(value, 1000000, settings.lobbyCreatesPerAddress);
    } else if (arg == "--relay-binds-per-second") {
      ok = parseNumber(value, 1e6, settings.relayBindsPerSecond);
    } else if (arg == "--relay-datagrams-per-second") {
      ok = parseNumber(value, 1e7, settings.relayDatagramsPerSecond);
    } else if (arg == "--adverts") {
      ok = !value.empty();
      options.advertsFolder = value;
    } else if (arg == "--operator-key") {
      ok = !value.empty();
      options.operatorKey = value;
    } else if (arg == "--operator-key-file") {
      // An unreadable or empty file must not quietly leave the console off.
      if (!readOperatorKeyFile(value, options.operatorKey) || options.operatorKey.empty()) {
        message = arg + ": \"" + value + "\" cannot be read or holds no key";
        return CommandLineResult::Error;
      }
    } else {
      message = "unknown argument " + arg + " (see --help)";
      return CommandLineResult::Error;
    }
    if (!ok) {
      message = arg + ": cannot use \"" + value + "\" (see --help)";
      return CommandLineResult::Error;
    }
  }
  if (!options.operatorKey.empty() && options.operatorKey.size() < kShortestOperatorKey) {
    message = "the operator key must have at least " + std::to_string(kShortestOperatorKey) +
              " characters";
    return CommandLineResult::Error;
  }
  return CommandLineResult::Run;
}

}  // namespace openride::services
