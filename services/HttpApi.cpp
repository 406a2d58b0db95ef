/*
 * Maps each request to the code that answers it and renders the outcome as JSON or as an error
 * object. The constructor fills a route table; handle() first offers the request to the web
 * default pages, the console and the adverts, then walks the table and lets run() execute the
 * first match. run() authenticates, parses the body, calls the handler and turns exceptions into
 * replies. The table is not changed after construction, so handle() can read it without a lock.
 */
#include "services/HttpApi.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "services/ApiError.h"
#include "services/AuthService.h"
#include "services/ConsoleFront.h"
#include "services/HouseAdsApi.h"
#include "services/JsonFields.h"
#include "services/LobbyService.h"
#include "services/RelayService.h"
#include "services/ServiceLog.h"
#include "services/ServiceSettings.h"
#include "services/WebDefaults.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Picks the "kind" label for errors raised without a route. Lobby is the fallback, so an unknown
// or empty path is labelled as a lobby error.
ErrorKind kindOfPath(const std::string& path) {
  if (ConsoleFront::owns(path)) return ErrorKind::Operator;
  if (HouseAdsApi::owns(path)) return ErrorKind::Adverts;
  if (path.rfind("/v1/relay", 0) == 0) return ErrorKind::Relay;
  if (path.rfind("/v1/auth", 0) == 0) return ErrorKind::Auth;
  return ErrorKind::Lobby;
}

HttpReply errorReply(int status, ErrorKind kind, const std::string& message,
                     const std::string& code = {}) {
  Json error = {{"kind", errorKindName(kind)}, {"message", message}};
  if (!code.empty()) error["code"] = code;
  return {status, Json{{"error", error}}.dump()};
}

}  // namespace

// The four-iterator std::equal also compares lengths, so asking for "Cook" does not find "Cookie".
// The casts to unsigned char are needed because std::tolower is undefined for negative values.
std::string HttpRequest::header(std::string_view name) const {
  auto sameLetter = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  for (const auto& [field, value] : headers)
    if (std::equal(field.begin(), field.end(), name.begin(), name.end(), sameLetter)) return value;
  return {};
}

HttpReply HttpApi::refusal(int status, const std::string& path, const std::string& message) {
  return errorReply(status, kindOfPath(path), message);
}

// The handlers capture `this`, so this object must stay where it is while its routes are in use:
// handlers in a copy would still call into the original.
HttpApi::HttpApi(AuthService& auth, LobbyService& lobbies, RelayService& relay,
                 const ServiceSettings& settings, bool logRequests)
    : auth_(auth), lobbies_(lobbies), relay_(relay), settings_(settings), logRequests_(logRequests) {
  const ErrorKind L = ErrorKind::Lobby, R = ErrorKind::Relay, A = ErrorKind::Auth;

  // Unauthenticated: lets a game tell "services unreachable" from "not signed in".
  add("GET", "/v1/health", A, false, [](auto&, auto&, auto&, auto&) {
    return Json{{"status", "ok"}};
  });
  add("POST", "/v1/auth/anonymous", A, false, [this](auto&, auto& req, auto&, auto&) {
    return auth_.signInAnonymously(req.remoteAddress);
  });

  add("POST", "/v1/lobbies", L, true, [this](auto& player, auto& req, auto&, auto& body) {
    return lobbies_.create(player, req.remoteAddress, body);
  });
  add("POST", "/v1/lobbies/query", L, true, [this](auto& player, auto&, auto&, auto& body) {
    return lobbies_.query(player, body);
  });
  // Must be registered before the GET route for a single lobby below, whose pattern also matches
  // "joined"; the first match wins.
  add("GET", "/v1/lobbies/joined", L, true, [this](auto& player, auto&, auto&, auto&) {
    return lobbies_.joined(player);
  });
  // `[^/]+` keeps the id within one path segment. Matching runs on the decoded path, so an id
  // containing %2F has become two segments and does not match.
  add("POST", R"(/v1/lobbies/([^/]+)/join)", L, true, [this](auto& player, auto&, auto& m, auto&) {
    return lobbies_.join(player, m[1].str());
  });
  add("POST", R"(/v1/lobbies/([^/]+)/heartbeat)", L, true,
      [this](auto& player, auto&, auto& m, auto&) {
        lobbies_.heartbeat(player, m[1].str());
        return Json(nullptr);
      });
  // m[1] is the lobby and m[2] the player to remove; `player` is the caller, who may be someone
  // else.
  add("DELETE", R"(/v1/lobbies/([^/]+)/players/([^/]+))", L, true,
      [this](auto& player, auto&, auto& m, auto&) {
        lobbies_.removePlayer(player, m[1].str(), m[2].str());
        return Json(nullptr);
      });
  add("GET", R"(/v1/lobbies/([^/]+))", L, true, [this](auto& player, auto&, auto& m, auto&) {
    return lobbies_.get(player, m[1].str());
  });
  add("DELETE", R"(/v1/lobbies/([^/]+))", L, true, [this](auto& player, auto&, auto& m, auto&) {
    lobbies_.remove(player, m[1].str());
    return Json(nullptr);
  });

  add("POST", "/v1/relay/allocations", R, true, [this](auto& player, auto&, auto&, auto& body) {
    return relay_.createAllocation(player, body);
  });
  add("GET", R"(/v1/relay/allocations/([^/]+)/joincode)", R, true,
      [this](auto& player, auto&, auto& m, auto&) { return relay_.joinCode(player, m[1].str()); });
  add("POST", "/v1/relay/join", R, true, [this](auto& player, auto&, auto&, auto& body) {
    return relay_.join(player, body);
  });
}

// The pattern is compiled once here, not per request. Order of calls is order of matching.
void HttpApi::add(const char* method, const char* pattern, ErrorKind kind, bool needsPlayer,
                  Handler handler) {
  routes_.push_back({method, std::regex(pattern), kind, needsPlayer, std::move(handler)});
}

HttpReply HttpApi::run(const Route& route, const HttpRequest& req, const std::smatch& match,
                       std::string& player) const {
  const ErrorKind kind = route.kind;
  try {
    // Comes before parsing, so a caller without a valid token gets the authentication error
    // whatever the body holds. `player` belongs to handle(), so the log line can name the caller
    // even if the handler then fails.
    if (route.needsPlayer) player = auth_.authenticate(req.authorization);
    // Bodies of other methods are ignored, and their handlers see an empty object.
    const Json body = req.method == "POST" ? parseBody(req.body, kind) : Json::object();
    Json out = route.handler(player, req, match, body);
    if (out.is_null()) return {204, ""};
    // Sign-in has no player beforehand; the id is taken from its reply so that the log can show
    // it.
    if (!route.needsPlayer && out.contains("playerId")) player = out["playerId"].get<std::string>();
    return {200, out.dump()};
  } catch (const ApiError& e) {
    // An ApiError carries its own kind, which may differ from the route's; other exceptions use
    // the route's.
    return errorReply(e.status(), e.kind(), e.what(), e.code());
  } catch (const std::exception& e) {
    logLine("internal error on ", req.method, " ", req.path, ": ", e.what());
    return errorReply(500, kind, "internal server error");
  }
}

HttpReply HttpApi::handle(const HttpRequest& req) const {
  const auto start = Clock::now();
  std::string player;
  // Stays in place when nothing below matches, which includes a known path with the wrong method.
  HttpReply reply = errorReply(404, kindOfPath(req.path), "no such endpoint");
  if (std::optional<HttpReply> page = webDefaultPage(req)) {
    reply = *page;
  } else if (ConsoleFront::owns(req.path)) {
    reply = console_ ? console_->handle(req)
                     : errorReply(404, ErrorKind::Operator,
                                  "the operator console is off: start the server with "
                                  "--operator-key-file FILE");
  } else if (adverts_ && HouseAdsApi::owns(req.path)) {
    // Without adverts attached the path falls through to the table, which has no such route, and
    // the 404 stands.
    reply = adverts_->handle(req);
  } else {
    for (const Route& route : routes_) {
      std::smatch match;
      if (route.method != req.method || !std::regex_match(req.path, match, route.pattern)) continue;
      reply = run(route, req, match, player);
      break;
    }
  }
  if (logRequests_) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The time is cut to whole microseconds: 1.23456 ms becomes 1234 and prints as 1.234. The
    // player id is shortened to its first 8 characters.
    logLine(req.method, " ", req.path, " ", reply.status, " ",
            static_cast<long long>(ms * 1000) / 1000.0, "ms", player.empty() ? "" : " player=",
            player.substr(0, 8));
  }
  return reply;
}

}  // namespace openride::services
