#include "tests/core/layers/IncludeRules.h"

#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace openride::layers {

namespace {

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// ---- the rules ------------------------------------------------------------

/// Which of our folders a folder of ours may include. "platform/(own)/" is
/// the including file's own platform folder.
struct LayerRule {
  const char* from;
  std::vector<const char*> mayInclude;
  bool mayUseOperatingSystem;  // POSIX headers: sockets, processes, files
  const char* rule;
};

const std::vector<LayerRule> kLayers = {
    {"core/", {"core/"}, false, "core/ sees only core/ and the standard library"},
    {"game/", {"core/", "game/"}, false, "game/ sees only core/"},
    {"platform/", {"core/", "platform/(own)/"}, true, "a platform folder sees core/ and its own library"},
    {"services/", {"core/", "services/"}, true, "the services server sees core/ and itself"},
    {"app/", {"core/", "game/", "platform/", "services/", "app/"}, true, "app/ wires the layers, not the tests"},
    // Tests and benchmarks drive the real parts, so they see every layer.
    {"tests/", {"core/", "game/", "platform/", "services/", "app/", "tests/"}, true, "tests see the tree"},
    {"bench/", {"core/", "game/", "platform/", "services/", "app/", "bench/", "tests/"}, true,
     "benchmarks see the tree"},
};

/// Each library and the only folders of ours that include it (tests and
/// benchmarks may too). A folder entry ending in ".cpp" or ".h" is one file
/// kind or one file.
struct Library {
  const char* name;
  std::vector<const char*> headers;  // prefixes of its include paths
  std::vector<const char*> homes;
  bool homesBindTestsToo = false;  // tests and benchmarks elsewhere may not include it either
};

const std::vector<Library> kLibraries = {
    {"Bullet", {"btBulletDynamicsCommon.h", "BulletCollision/", "BulletDynamics/", "LinearMath/", "bullet/"},
     {"platform/bullet/"}},
    {"ENet", {"enet/"}, {"platform/enet/"}},
    // The services server signs its tokens with it.
    {"libsodium", {"sodium.h", "sodium/"}, {"platform/sodium/", "services/"}},
    {"SQLite", {"sqlite3.h"}, {"platform/sqlite/", "services/"}},
    // A fleet's shared store and shared state, each in its own folder of the server.
    {"libpq", {"libpq-fe.h", "libpq/", "postgresql/"}, {"services/postgres/"}},
    {"hiredis", {"hiredis/", "hiredis.h"}, {"services/redis/"}},
    {"SDL", {"SDL2/", "SDL.h"}, {"platform/sdl/"}},
    {"OpenGL", {"epoxy/", "GL/"}, {"platform/gl/"}},
    {"stb", {"stb/", "stb_"}, {"platform/gl/"}},
    {"OpenAL", {"AL/"}, {"platform/openal/"}},
    {"Recast/Detour", {"Recast", "Detour", "recastnavigation/"}, {"platform/recast/"}},
    {"cpp-httplib", {"httplib.h"}, {"platform/httplib/"}},
    // The services' HTTP front: event-driven, so slow or idle sockets hold no thread.
    {"Boost.Beast/Asio", {"boost/"}, {"services/"}},
    {"curl", {"curl/"}, {"platform/curl/"}},
    {"libpng", {"png.h", "libpng"}, {"platform/png/"}},
    {"Dear ImGui", {"imgui"}, {"platform/imgui/"}},
    {"nlohmann-json", {"nlohmann/"},
     {"core/reflect/*.cpp", "core/reflect/SceneJson.h", "platform/httplib/", "services/", "app/"}},
    // The relay benchmark's TURN client signs with it; nothing we ship depends on it.
    {"OpenSSL", {"openssl/"}, {"bench/services/"}, true},
    {"GoogleTest", {"gtest/", "gmock/"}, {}},
    {"Google Benchmark", {"benchmark/"}, {}},
};

/// Headers of ours that only some folders may include.
struct PrivateHeader {
  const char* path;
  std::vector<const char*> includers;
  const char* rule;
};

const std::vector<PrivateHeader> kPrivateHeaders = {
    {"core/reflect/SceneJson.h", {"core/reflect/*.cpp", "app/", "tests/", "bench/"},
     "scene files are JSON inside core/reflect only"},
    // The placements know adverts only as the advertising interface, so the
    // house adverts can be swapped without touching a line of game code.
    {"core/services/AdvertClient.h", {"core/services/", "platform/houseads/", "app/", "tests/", "bench/"},
     "the game reaches adverts only through core/ads"},
};

const std::set<std::string, std::less<>> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono", "compare",
    "complex", "concepts", "condition_variable", "coroutine", "deque", "exception", "execution", "expected",
    "filesystem", "format", "forward_list", "fstream", "functional", "future", "initializer_list", "iomanip",
    "ios", "iosfwd", "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "memory",
    "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream", "queue", "random", "ranges",
    "ratio", "regex", "scoped_allocator", "semaphore", "set", "shared_mutex", "source_location", "span",
    "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view", "syncstream",
    "system_error", "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map",
    "unordered_set", "utility", "valarray", "variant", "vector", "version", "cassert", "cctype", "cerrno",
    "cfenv", "cfloat", "cinttypes", "climits", "clocale", "cmath", "csetjmp", "csignal", "cstdarg", "cstddef",
    "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar", "cwctype", "assert.h", "stdint.h",
    "stddef.h", "stdio.h", "stdlib.h", "string.h", "math.h", "errno.h", "limits.h", "time.h", "float.h"};

const std::vector<std::string_view> kOperatingSystemHeaders = {
    "unistd.h", "fcntl.h", "poll.h", "sched.h", "spawn.h", "signal.h", "pwd.h", "ifaddrs.h", "netdb.h", "dlfcn.h",
    "sys/", "arpa/", "netinet/", "net/"};

const std::vector<std::string_view> kOurFolders = {"core/", "game/", "platform/", "services/", "app/",
                                                    "tests/", "bench/"};

// ---- matching -------------------------------------------------------------

/// "platform/bullet/" for a file in platform/bullet/, else the top folder.
std::string ownFolder(const std::string& file) {
  auto first = file.find('/');
  if (first == std::string::npos) return file;
  if (!startsWith(file, "platform/")) return file.substr(0, first + 1);
  auto second = file.find('/', first + 1);
  return second == std::string::npos ? file : file.substr(0, second + 1);
}

/// A folder prefix, a whole file, or "folder/*.cpp" (the sources of one folder, not its headers).
bool inPlace(const std::string& file, std::string_view place) {
  if (place.ends_with("*.cpp")) {
    std::string_view folder = place.substr(0, place.size() - 5);
    return startsWith(file, folder) && file.find('/', folder.size()) == std::string::npos &&
           file.ends_with(".cpp");
  }
  if (place.ends_with("/")) return startsWith(file, place);
  return file == place;
}

bool inAny(const std::string& file, const std::vector<const char*>& places) {
  for (const char* p : places)
    if (inPlace(file, p)) return true;
  return false;
}

std::string list(const std::vector<const char*>& places) {
  std::string out;
  for (std::size_t i = 0; i < places.size(); ++i)
    out += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + std::string(places[i]);
  return out;
}

const LayerRule* layerOf(const std::string& file) {
  for (const LayerRule& l : kLayers)
    if (startsWith(file, l.from)) return &l;
  return nullptr;
}

bool isOurs(const std::string& target) {
  for (std::string_view f : kOurFolders)
    if (startsWith(target, f)) return true;
  return false;
}

std::optional<std::string> checkOurs(const std::string& file, const std::string& target) {
  const LayerRule* layer = layerOf(file);
  const std::string who = layer ? layer->from : file;
  for (const PrivateHeader& h : kPrivateHeaders) {
    if (target == h.path && !inAny(file, h.includers))
      return who + " may not include " + target + " (" + h.rule + ": only " + list(h.includers) + ")";
  }
  if (!layer) return std::nullopt;
  const std::string own = ownFolder(file);
  for (std::string_view may : layer->mayInclude) {
    if (may == "platform/(own)/" ? startsWith(target, own) : startsWith(target, may)) return std::nullopt;
  }
  return (startsWith(file, "platform/") ? own : who) + " may not include " + target + " (" + layer->rule + ")";
}

std::optional<std::string> checkLibrary(const std::string& file, const std::string& target) {
  const LayerRule* layer = layerOf(file);
  const std::string who = layer ? layer->from : file;
  const bool testing = startsWith(file, "tests/") || startsWith(file, "bench/");
  for (const Library& lib : kLibraries) {
    for (std::string_view h : lib.headers) {
      if (!startsWith(target, h)) continue;
      if ((testing && !lib.homesBindTestsToo) || inAny(file, lib.homes)) return std::nullopt;
      std::string where = lib.homes.empty() ? "only by tests and benchmarks" : "only in " + list(lib.homes);
      return (startsWith(file, "platform/") ? ownFolder(file) : who) + " may not include <" + target + "> (" +
             lib.name + " is included " + where + ")";
    }
  }
  if (kStandardHeaders.count(target)) return std::nullopt;
  for (std::string_view os : kOperatingSystemHeaders) {
    if (!startsWith(target, os)) continue;
    if (layer && layer->mayUseOperatingSystem) return std::nullopt;
    return who + " may not include <" + target + "> (" + (layer ? layer->rule : "the standard library only") + ")";
  }
  return who + " may not include <" + target +
         "> (a header of no known library: name its library and folder in tests/core/layers/IncludeRules.cpp)";
}

}  // namespace

std::optional<Include> parseInclude(const std::string& line) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::smatch m;
  if (!std::regex_search(line, m, kInclude)) return std::nullopt;
  return Include{m[2].str(), m[1].str() == "<"};
}

std::optional<std::string> forbiddenBecause(const std::string& file, const Include& include) {
  if (isOurs(include.target)) return checkOurs(file, include.target);
  if (!include.angled) {
    // "Helper.h" beside the including file.
    auto slash = file.rfind('/');
    return checkOurs(file, (slash == std::string::npos ? "" : file.substr(0, slash + 1)) + include.target);
  }
  return checkLibrary(file, include.target);
}

std::vector<std::string> checkSource(const std::string& file, const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    auto include = parseInclude(line);
    if (!include) continue;
    if (auto why = forbiddenBecause(file, *include)) out.push_back(file + ":" + std::to_string(number) + ": " + *why);
  }
  return out;
}

}  // namespace openride::layers
