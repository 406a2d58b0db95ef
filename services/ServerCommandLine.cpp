/*
 * Turns the command line, the environment and an optional settings file into one set of server
 * options, and writes the help and version texts. One table maps each option that takes a value to
 * a function that checks and stores it. The parser gathers settings from the weakest source to the
 * strongest in one list, then applies them in that order, so the last value stays. The first value
 * that cannot be used stops the parse with a message; by then options may be partly changed, so
 * they are of use only when the result is Run.
 */
#include "services/ServerCommandLine.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace openride::services {
namespace {

// Splits at the last colon, so "[::1]:7350" gives host "[::1]" and port 7350. Both sides must be
// non-empty, and port 0 is accepted. The outputs are written only once everything has passed.
bool parseHostPort(const std::string& text, std::string& host, std::uint16_t& port) {
  const auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  const std::string portText = text.substr(colon + 1);
  char* end = nullptr;
  const long value = std::strtol(portText.c_str(), &end, 10);
  // strtol() saturates on overflow, so an overlong number lands outside the range and is refused
  // too.
  if (*end != '\0' || value < 0 || value > 65535) return false;
  host = text.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Accepts fractions above 0 and up to `most`, the limit included; `out` keeps its old value on
// failure.
bool parseNumber(const std::string& text, double most, double& out) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // Written as !(value > 0) so that "nan" is refused as well: each comparison with it is false.
  // "inf" fails the upper limit.
  if (text.empty() || *end != '\0' || !(value > 0) || value > most) return false;
  out = value;
  return true;
}

// Allows at most one day, 86400 seconds; "0.5" is fine, "0" is not.
bool parseSeconds(const std::string& text, double& out) { return parseNumber(text, 86400, out); }

// Accepts whole numbers from 1 to `most`. "10.5" fails because parsing stops at the dot. `most`
// must fit in Whole, as the cast does not check it.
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

}  // namespace

// The file's text without its trailing line break or spaces.
bool readOperatorKeyFile(const std::string& path, std::string& key) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  key = text.str();
  // Only the end is trimmed: leading spaces and inner line breaks stay part of the key. A file of
  // nothing but line breaks gives an empty key and still returns true, so callers have to test for
  // that.
  while (!key.empty() && (key.back() == '\n' || key.back() == '\r' || key.back() == ' '))
    key.pop_back();
  return true;
}

#ifndef OPENRIDE_VERSION
// Used only when the build does not define the version itself.
#define OPENRIDE_VERSION "0.0.0"
#endif

std::string serverVersion() { return std::string("openride-services ") + OPENRIDE_VERSION + "\n"; }

// The defaults and option names here are plain text, not taken from the settings or the option
// table. A new table entry works without a line here but stays out of --help, and a changed
// default has to be edited here too.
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
         "  Given --http alone, or --relay alone, the instance serves only that half.\n"
         "\n"
         "A fleet of instances shares one store and one cache:\n"
         "  --store sqlite:FILE | postgresql://USER@HOST:PORT/DATABASE\n"
         "                          where everything is kept (default: SQLite, as --db)\n"
         "  --cache redis://HOST:PORT | redis:///PATH/TO/SOCKET\n"
         "                          shared limits and relay registry (needed by PostgreSQL)\n"
         "  --database-password-file FILE  the PostgreSQL password (or ") + kDatabasePasswordVariable + ")\n"
         "  --cache-password-file FILE     the Redis password (or " + kCachePasswordVariable + std::string(")\n"
         "  Passwords are never taken in an address, so they stay out of `ps` and the logs.\n"
         "\n"
         "  --config FILE           settings as \"name = value\" lines (names as the options,\n"
         "                          without --); every option is also read from\n"
         "                          ") + kSettingsVariablePrefix + std::string("NAME (--lobby-timeout: ") + kSettingsVariablePrefix + std::string("LOBBY_TIMEOUT).\n"
         "                          The command line wins over the environment, which wins\n"
         "                          over the file.\n"
         "  --lobby-timeout S       seconds without heartbeat before a lobby is removed (default 30)\n"
         "  --relay-timeout S       seconds of host silence before an allocation is freed (default 30)\n"
         "  --threads N             HTTP event-loop threads (default 8)\n"
         "  --relay-threads N       relay sockets on its port, one thread each (default: one per core)\n"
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

namespace {

/// Sets one option from its value; false (with `message`, or the usual text) when it cannot.
using Apply = bool (*)(const std::string& value, ServerOptions& options, std::string& message);

// `name` includes the leading "--", which environmentName() skips. `apply` is a plain function
// pointer, so the table's lambdas cannot capture anything.
struct ValueOption {
  const char* name;
  Apply apply;
};

bool hasPasswordInAddress(const std::string& location) {
  const auto scheme = location.find("://");
  if (scheme == std::string::npos) return false;
  const std::string rest = location.substr(scheme + 3);
  const std::string authority = rest.substr(0, rest.find_first_of("/?"));
  // The last '@' ends the user part, so a password that itself contains '@' is still found.
  const auto at = authority.rfind('@');
  if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos) return true;
  return location.find("password=") != std::string::npos;
}

constexpr const char* kPasswordInAddress =
    ": holds a password, which would show in `ps` and the logs; give it with a password file"
    " or the environment instead (see --help)";

bool applyStore(const std::string& value, ServerOptions& options, std::string& message) {
  // rfind() with position 0 tests only the start of the text.
  if (value.rfind("sqlite:", 0) == 0) {
    options.databasePath = value.substr(7);
    // Clearing this lets a stronger source go back to SQLite after a weaker one chose PostgreSQL.
    options.postgresLocation.clear();
    return !options.databasePath.empty();
  }
  // Returning false with `message` empty makes the parser write its usual "cannot use" text.
  if (value.rfind("postgresql://", 0) != 0 && value.rfind("postgres://", 0) != 0) return false;
  if (hasPasswordInAddress(value)) {
    message = "--store" + std::string(kPasswordInAddress);
    return false;
  }
  options.postgresLocation = value;
  return true;
}

bool applyCache(const std::string& value, ServerOptions& options, std::string& message) {
  // A cache address may hold no '@' at all, not even for a user name alone. This test comes before
  // the scheme test so that such a value gets the fixed message; the usual one quotes the value
  // and would print the password.
  if (hasPasswordInAddress(value) || value.find('@') != std::string::npos) {
    message = "--cache" + std::string(kPasswordInAddress);
    return false;
  }
  if (value.rfind("redis://", 0) != 0 || value.size() == 8) return false;
  options.cacheLocation = value;
  return true;
}

bool readSecretFile(const char* option, const std::string& path, std::string& secret,
                    std::string& message) {
  // An unreadable or empty file must not quietly leave a secret unset.
  if (readOperatorKeyFile(path, secret) && !secret.empty()) return true;
  message = std::string(option) + ": \"" + path + "\" cannot be read or holds no key";
  return false;
}

// Every option that takes a value, once: the command line, the settings file
// and the environment all read this table.
const ValueOption kValueOptions[] = {
    {"--http", [](const std::string& v, ServerOptions& o, std::string&) {
       // An unusable address leaves httpHost and httpPort as they were.
       return parseHostPort(v, o.httpHost, o.httpPort); }},
    {"--relay", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseHostPort(v, o.relayHost, o.relayPort); }},
    {"--relay-public", [](const std::string& v, ServerOptions& o, std::string&) {
       // Stored before the empty test, which does no harm because a false result ends the whole
       // parse.
       o.relayPublicHost = v;
       return !v.empty(); }},
    {"--db", [](const std::string& v, ServerOptions& o, std::string&) {
       o.databasePath = v;
       return !v.empty(); }},
    {"--store", applyStore},
    {"--cache", applyCache},
    {"--database-password-file", [](const std::string& v, ServerOptions& o, std::string& m) {
       return readSecretFile("--database-password-file", v, o.databasePassword, m); }},
    {"--cache-password-file", [](const std::string& v, ServerOptions& o, std::string& m) {
       return readSecretFile("--cache-password-file", v, o.cachePassword, m); }},
    {"--lobby-timeout", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseSeconds(v, o.settings.lobbyTimeoutSeconds); }},
    {"--relay-timeout", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseSeconds(v, o.settings.relayTimeoutSeconds); }},
    {"--threads", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 256, o.httpThreads); }},
    {"--relay-threads", [](const std::string& v, ServerOptions& o, std::string&) {
       // 0 is refused here: leaving the option out is the way to ask for the default, which the
       // parser sets.
       return parseWhole(v, 64, o.relayThreads); }},
    {"--token-lifetime", [](const std::string& v, ServerOptions& o, std::string&) {
       // Uses its own limit instead of parseSeconds(), whose one-day cap would refuse even a week,
       // 604800.
       return parseNumber(v, kLongestTokenLifetime, o.settings.tokenLifetimeSeconds); }},
    {"--max-header-bytes", [](const std::string& v, ServerOptions& o, std::string&) {
       // At most 1048576 bytes, or 1 MiB.
       return parseWhole(v, 1 << 20, o.settings.maxHeaderBytes); }},
    {"--max-headers", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 10000, o.settings.maxHeaderCount); }},
    {"--max-body", [](const std::string& v, ServerOptions& o, std::string&) {
       // At most 67108864 bytes, or 64 MiB.
       return parseWhole(v, 64 << 20, o.settings.maxBodyBytes); }},
    {"--header-timeout", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseSeconds(v, o.settings.headerTimeoutSeconds); }},
    {"--idle-timeout", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseSeconds(v, o.settings.idleTimeoutSeconds); }},
    {"--connections-per-address", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 100000, o.settings.connectionsPerAddress); }},
    {"--sign-ins-per-address", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 1000000, o.settings.signInsPerAddress); }},
    {"--lobbies-per-player", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 1000000, o.settings.lobbyCreatesPerPlayer); }},
    {"--lobbies-per-address", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseWhole(v, 1000000, o.settings.lobbyCreatesPerAddress); }},
    {"--relay-binds-per-second", [](const std::string& v, ServerOptions& o, std::string&) {
       // Rates per second may be fractions, so "0.5" is accepted; the per-minute limits above take
       // whole numbers only.
       return parseNumber(v, 1e6, o.settings.relayBindsPerSecond); }},
    {"--relay-datagrams-per-second", [](const std::string& v, ServerOptions& o, std::string&) {
       return parseNumber(v, 1e7, o.settings.relayDatagramsPerSecond); }},
    {"--operator-key", [](const std::string& v, ServerOptions& o, std::string&) {
       o.operatorKey = v;
       return !v.empty(); }},
    {"--operator-key-file", [](const std::string& v, ServerOptions& o, std::string& m) {
       return readSecretFile("--operator-key-file", v, o.operatorKey, m); }},
    {"--adverts", [](const std::string& v, ServerOptions& o, std::string&) {
       o.advertsFolder = v;
       return !v.empty(); }},
};

// Needs an exact match, dashes included, and gives null for an unknown name. --config, --help and
// --version are not in the table, because the parser handles them itself.
const ValueOption* findOption(const std::string& name) {
  for (const ValueOption& option : kValueOptions)
    if (name == option.name) return &option;
  return nullptr;
}

/// "--lobby-timeout" -> "OPENRIDE_SERVICES_LOBBY_TIMEOUT".
std::string environmentName(const char* option) {
  // Expects a name that starts with "--", as the table's names do; a shorter one would be read
  // past its end.
  std::string out = kSettingsVariablePrefix;
  for (const char* c = option + 2; *c; ++c)
    out.push_back(*c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
  return out;
}

// Dropping '\r' lets a settings file with Windows line ends work. For "  a b " the first kept
// index is 2 and the last 4, so 3 characters remain: "a b". A blank text gives an empty one.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The common form for all sources. Place in the list decides which value wins; `origin` serves
// only the messages and is a file position, a variable name or the option itself.
struct Setting {
  std::string option;  // "--name"
  std::string value;
  std::string origin;  // for messages: where the setting came from
};

/// The settings file's "name = value" lines; '#' starts a comment line.
bool readSettingsFile(const std::string& path, std::vector<Setting>& out, std::string& message) {
  std::ifstream in(path);
  if (!in) {
    message = "--config: \"" + path + "\" cannot be read";
    return false;
  }
  std::string line;
  // Blank and comment lines are counted too, so the number in a message matches the line in an
  // editor.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = trimmed(line);
    // '#' counts only at the start of a line. In "threads = 4 # four" the value is "4 # four",
    // which the option then refuses.
    if (text.empty() || text.front() == '#') continue;
    const auto equals = text.find('=');
    const std::string where = path + ":" + std::to_string(number);
    if (equals == std::string::npos) {
      message = where + ": expected \"name = value\"";
      return false;
    }
    const std::string option = "--" + trimmed(text.substr(0, equals));
    // A settings file cannot name another one. Checking names here also means the lookup made when
    // settings are applied cannot come back null.
    if (!findOption(option) || option == "--config") {
      message = where + ": unknown setting " + option.substr(2);
      return false;
    }
    // The value may be empty here; the option's own function decides whether that is allowed.
    out.push_back({option, trimmed(text.substr(equals + 1)), where});
  }
  return true;
}

}  // namespace

CommandLineResult parseServerCommandLine(const std::vector<std::string>& args,
                                         ServerOptions& options, std::string& message) {
  // The command line wins over the environment, which wins over the file.
  std::vector<Setting> fromArgs;
  std::string configPath;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Returns before the settings file or the environment is read, so --help works even when those
    // hold bad values. A wrong argument earlier on the line is still reported first.
    if (arg == "--help" || arg == "-h") return CommandLineResult::Help;
    if (arg == "--version") return CommandLineResult::Version;
    if (arg != "--config" && !findOption(arg)) {
      message = (arg.rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + arg + " (see --help)";
      return CommandLineResult::Error;
    }
    // The next argument is taken as the value whatever it looks like: in "--db --help" the file
    // name is "--help".
    if (i + 1 >= args.size()) {
      message = arg + " needs a value";
      return CommandLineResult::Error;
    }
    // Given twice, the last --config wins. It is read only from the command line, as it has no
    // table entry to look up in the environment.
    if (arg == "--config") configPath = args[++i];
    else fromArgs.push_back({arg, args[i + 1], arg}), ++i;
  }
  std::vector<Setting> settings;
  if (!configPath.empty() && !readSettingsFile(configPath, settings, message))
    return CommandLineResult::Error;
  // Queued after the file's settings and before the table's variables, so it replaces an operator
  // key from the file and gives way to the others. A variable that is set but empty is queued too,
  // and --operator-key then refuses it as an error.
  if (const char* key = std::getenv(kOperatorKeyVariable)) settings.push_back({"--operator-key", key, kOperatorKeyVariable});
  // Variables are queued in table order. With both OPENRIDE_SERVICES_OPERATOR_KEY and
  // OPENRIDE_SERVICES_OPERATOR_KEY_FILE set, the file comes later and its key stays.
  for (const ValueOption& option : kValueOptions) {
    const std::string variable = environmentName(option.name);
    if (const char* value = std::getenv(variable.c_str())) settings.push_back({option.name, value, variable});
  }
  // These go straight into `options` before any setting is applied, so a password file named by
  // any source, even the settings file, replaces them. They have no table entry, so a password
  // itself cannot be given as an option.
  for (const auto& [variable, option] :
       {std::pair{kDatabasePasswordVariable, &ServerOptions::databasePassword},
        std::pair{kCachePasswordVariable, &ServerOptions::cachePassword}})
    if (const char* value = std::getenv(variable)) options.*option = value;
  // Last in the list means strongest. With a lobby timeout of 60 in the file, 45 in the
  // environment and 20 on the command line, all three are applied in turn and 20 stays. The weaker
  // values must still be valid, or the parse fails.
  settings.insert(settings.end(), fromArgs.begin(), fromArgs.end());

  // A server of its own uses every core for the relay unless told otherwise.
  options.relayThreads = 0;
  // Set by any source, so an address in the settings file or the environment also counts when the
  // halves to serve are chosen.
  bool httpGiven = false;
  bool relayGiven = false;
  for (const Setting& setting : settings) {
    std::string custom;
    // The lookup cannot give null: names from the arguments and the file were checked when read,
    // and the rest come from the table.
    if (!findOption(setting.option)->apply(setting.value, options, custom)) {
      // The usual message quotes the refused value, which must not happen for a key, as messages
      // may end up in logs.
      const bool secret = setting.option == "--operator-key";
      message = !custom.empty() ? custom
                : setting.origin + ": cannot use " +
                      (secret ? std::string("that key") : "\"" + setting.value + "\"") + " (see --help)";
      return CommandLineResult::Error;
    }
    httpGiven = httpGiven || setting.option == "--http";
    relayGiven = relayGiven || setting.option == "--relay";
  }
  // One of the two addresses alone makes an instance of that half only.
  options.serveHttp = httpGiven || !relayGiven;
  // With both addresses or neither, both halves are served. With --http alone serveHttp is true
  // and serveRelay false, and the reverse with --relay alone, so at least one is always on.
  options.serveRelay = relayGiven || !httpGiven;
  // Checked once all settings are applied, so only the key that won counts. An empty key is
  // allowed and leaves the console off; one of 15 characters is an error.
  if (!options.operatorKey.empty() && options.operatorKey.size() < kShortestOperatorKey) {
    message = "the operator key must have at least " + std::to_string(kShortestOperatorKey) +
              " characters";
    return CommandLineResult::Error;
  }
  return CommandLineResult::Run;
}

}  // namespace openride::services
