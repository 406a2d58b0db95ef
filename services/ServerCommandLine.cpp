#include "services/ServerCommandLine.h"

#include <algorithm>
#include <array>
#include <cstdlib>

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

bool parseSeconds(const std::string& text, double& out) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0) || value > 86400) return false;
  out = value;
  return true;
}

// The options that take a value; anything else that is not --help or
// --version is unknown, whether or not a value follows it.
constexpr std::array<const char*, 7> kValueOptions = {"--http",          "--relay",         "--relay-public", "--db",
                                                      "--lobby-timeout", "--relay-timeout", "--threads"};

bool takesValue(const std::string& arg) {
  return std::any_of(kValueOptions.begin(), kValueOptions.end(), [&](const char* o) { return arg == o; });
}

}  // namespace

#ifndef OPENRIDE_VERSION
#define OPENRIDE_VERSION "0.0.0"
#endif

std::string serverVersion() { return std::string("openride-services ") + OPENRIDE_VERSION + "\n"; }

std::string serverUsage() {
  return "usage: openride-services [options]\n"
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
         "  --threads N             HTTP worker threads (default 8)\n"
         "  --version               print the version\n"
         "  --help                  show this text\n";
}

CommandLineResult parseServerCommandLine(const std::vector<std::string>& args,
                                         ServerOptions& options, std::string& message) {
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
      char* end = nullptr;
      const long n = std::strtol(value.c_str(), &end, 10);
      ok = *end == '\0' && n >= 1 && n <= 256;
      options.httpThreads = static_cast<int>(n);
    }
    if (!ok) {
      message = arg + ": cannot use \"" + value + "\" (see --help)";
      return CommandLineResult::Error;
    }
  }
  return CommandLineResult::Run;
}

}  // namespace openride::services
