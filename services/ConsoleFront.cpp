/*
 * Answers the console and admin paths by passing each request through `route` and adding
 * protective headers to whatever comes out, refusals included. Handlers signal failure by throwing
 * ApiError, which `handle` turns into a reply. Admin calls and logout must get through `admit`
 * before they act, while login checks the operator key itself and opens the session that later
 * requests prove by cookie.
 */
#include "services/ConsoleFront.h"

#include "services/AdminApi.h"
#include "services/ApiError.h"
#include "services/ConsoleAssets.h"
#include "services/FormFields.h"
#include "services/JsonFields.h"
#include "services/OperatorAccess.h"
#include "services/ServiceLog.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

// `compare` clamps the length, so a text shorter than the prefix gives false rather than throwing.
bool startsWith(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string_view contentTypeOf(std::string_view name) {
  if (name.ends_with(".html")) return "text/html; charset=utf-8";
  if (name.ends_with(".css")) return "text/css; charset=utf-8";
  if (name.ends_with(".js")) return "text/javascript; charset=utf-8";
  if (name.ends_with(".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

// The page runs only its own script and style, talks only to this server and
// may not be framed: an escaping slip cannot load or send anything elsewhere.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
    "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'";

// The page policy and frame ban go on HTML replies only; the other three headers go on each reply,
// and no-store keeps session data out of caches.
HttpReply withGuards(HttpReply reply) {
  reply.headers.emplace_back("Cache-Control", "no-store");
  reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
  reply.headers.emplace_back("Referrer-Policy", "no-referrer");
  if (startsWith(reply.contentType, "text/html")) {
    reply.headers.emplace_back("Content-Security-Policy", kPagePolicy);
    reply.headers.emplace_back("X-Frame-Options", "DENY");
  }
  return reply;
}

HttpReply assetReply(std::string_view name) {
  const ConsoleAsset* asset = findConsoleAsset(name);
  if (!asset) throw ApiError(404, ErrorKind::Operator, "no such console file");
  return {200, std::string(asset->bytes), std::string(contentTypeOf(name)), {}};
}

// Null stands for "done, nothing to say" and becomes an empty 204, as after a logout or a
// deletion.
HttpReply jsonReply(const Json& body) {
  if (body.is_null()) return {204, "", "application/json", {}};
  return {200, body.dump(), "application/json", {}};
}

// Walks the Cookie header pair by pair: "a=1; openride_console=xyz" gives "a=1", then "
// openride_console=xyz", whose leading space is stripped. The first match wins, and an absent
// cookie gives an empty string. The views point into `cookies`, so that copy must stay alive
// through the loop.
std::string cookieValue(const HttpRequest& request, std::string_view name) {
  const std::string cookies = request.header("Cookie");
  std::string_view rest = cookies;
  while (!rest.empty()) {
    const std::size_t semicolon = rest.find(';');
    std::string_view pair = rest.substr(0, semicolon);
    rest = semicolon == std::string_view::npos ? std::string_view() : rest.substr(semicolon + 1);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    const std::size_t eq = pair.find('=');
    if (eq != std::string_view::npos && pair.substr(0, eq) == name)
      return std::string(pair.substr(eq + 1));
  }
  return {};
}

// A `maxAgeSeconds` of 0 makes the browser drop the cookie at once, which is how logout clears it.
std::string sessionCookie(const std::string& value, int maxAgeSeconds) {
  // Strict same-site: the browser sends it on no request another site starts.
  return std::string(ConsoleFront::kCookieName) + "=" + value +
         "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(maxAgeSeconds);
}

// `equalSecrets` is given one length for both buffers, so the sizes must match first or it could
// read past the shorter one. Two empty strings do not count as equal, so a missing header cannot
// pass.
bool sameSecret(const std::string& a, const std::string& b) {
  return !a.empty() && a.size() == b.size() &&
         equalSecrets(reinterpret_cast<const std::uint8_t*>(a.data()),
                      reinterpret_cast<const std::uint8_t*>(b.data()), a.size());
}

}  // namespace

// The slash in the prefixes matters: "/console/x" belongs here, "/consoles" does not.
bool ConsoleFront::owns(const std::string& path) {
  return path == "/console" || startsWith(path, "/console/") || path == "/v1/admin" ||
         startsWith(path, "/v1/admin/");
}

// ApiError is itself a std::exception, so its handler must come first. Its message goes to the
// caller; the text of any other exception goes only to the log.
HttpReply ConsoleFront::handle(const HttpRequest& request) const {
  try {
    return withGuards(route(request));
  } catch (const ApiError& e) {
    return withGuards(HttpApi::refusal(e.status(), request.path, e.what()));
  } catch (const std::exception& e) {
    logLine("operator: internal error on ", request.method, " ", request.path, ": ", e.what());
    return withGuards(HttpApi::refusal(500, request.path, "internal server error"));
  }
}

// Order matters: "/console/" and "/console/session" must be matched before the general "/console/"
// branch, which would look them up as asset names.
HttpReply ConsoleFront::route(const HttpRequest& request) const {
  const std::string& path = request.path;
  const std::string& method = request.method;
  if (startsWith(path, "/v1/admin")) return admin(request);
  if (method == "GET" && (path == "/console" || path == "/console/")) return page(request);
  if (method == "POST" && path == "/console/login") return login(request);
  if (method == "POST" && path == "/console/logout") return logout(request);
  if (method == "GET" && path == "/console/session") {
    auto token = access_.sessionToken(cookieValue(request, kCookieName));
    if (!token) throw ApiError(401, ErrorKind::Operator, "no console session: log in first");
    return jsonReply({{"csrfToken", *token}});
  }
  if (method == "GET" && startsWith(path, "/console/")) {
    // The pages come only from /console, which picks one by the session.
    const std::string name = path.substr(std::string_view("/console/").size());
    // A request for "/console/console.html" falls through to the 404 below.
    if (!name.ends_with(".html")) return assetReply(name);
  }
  throw ApiError(404, ErrorKind::Operator, "no such endpoint");
}

HttpReply ConsoleFront::page(const HttpRequest& request) const {
  const bool loggedIn = access_.sessionToken(cookieValue(request, kCookieName)).has_value();
  return assetReply(loggedIn ? "console.html" : "login.html");
}

// The session id travels only in the HttpOnly cookie, out of reach of scripts, while the body
// carries the token the page must echo in X-Console-Token.
HttpReply ConsoleFront::login(const HttpRequest& request) const {
  const Json body = parseBody(request.body, ErrorKind::Operator);
  const std::string key = stringField(body, "key", ErrorKind::Operator);
  if (!access_.checkKey(key, request.remoteAddress)) {
    logLine("operator: wrong key from ", request.remoteAddress);
    throw ApiError(401, ErrorKind::Operator, "wrong operator key");
  }
  const ConsoleSession session = access_.openSession();
  logLine("operator: console login from ", request.remoteAddress);
  HttpReply reply = jsonReply({{"csrfToken", session.csrfToken}});
  // The cookie gets the session's own lifetime, so both are set to end together.
  reply.headers.emplace_back(
      "Set-Cookie",
      sessionCookie(session.id, static_cast<int>(OperatorAccess::kSessionLifetimeSeconds)));
  return reply;
}

HttpReply ConsoleFront::logout(const HttpRequest& request) const {
  admit(request, true);
  access_.closeSession(cookieValue(request, kCookieName));
  HttpReply reply = jsonReply(nullptr);
  reply.headers.emplace_back("Set-Cookie", sessionCookie("", 0));
  return reply;
}

// An Authorization header decides alone: a wrong key is refused even beside a valid session
// cookie.
void ConsoleFront::admit(const HttpRequest& request, bool changesState) const {
  const std::string& authorization = request.authorization;
  if (!authorization.empty()) {
    const std::string_view prefix = "Bearer ";
    // The prefix test runs first, so `substr` is reached only when the header is long enough for
    // it.
    if (!startsWith(authorization, prefix) ||
        !access_.checkKey(std::string_view(authorization).substr(prefix.size()),
                          request.remoteAddress))
      throw ApiError(401, ErrorKind::Operator, "wrong operator key");
    // No X-Console-Token is asked of a key holder: unlike a cookie, a browser does not attach a
    // bearer key by itself.
    return;
  }
  auto token = access_.sessionToken(cookieValue(request, kCookieName));
  if (!token)
    throw ApiError(401, ErrorKind::Operator,
                   "operator key required: send \"Authorization: Bearer KEY\" or log in at /console");
  // Reads pass on the cookie alone; changes also need the token.
  if (changesState && !sameSecret(request.header("X-Console-Token"), *token))
    throw ApiError(403, ErrorKind::Operator,
                   "X-Console-Token must be this session's token (GET /console/session)");
}

// Admission precedes routing, so a caller without a key or session gets a 401 even for an unknown
// path.
HttpReply ConsoleFront::admin(const HttpRequest& request) const {
  const std::string& path = request.path;
  const std::string& method = request.method;
  const bool changes = method != "GET" && method != "HEAD";
  admit(request, changes);
  const AdminApi::Query query = parseQuery(request.query);
  if (method == "GET" && path == "/v1/admin/lobbies") return jsonReply(admin_.lobbies(query));
  if (method == "GET" && path == "/v1/admin/players") return jsonReply(admin_.players(query));
  if (method == "GET" && path == "/v1/admin/relays") return jsonReply(admin_.relays());
  if (method == "GET" && path == "/v1/admin/adverts") return jsonReply(admin_.adverts());
  const std::string_view lobbyPrefix = "/v1/admin/lobbies/";
  // The id must be one non-empty segment: "/v1/admin/lobbies/abc" deletes "abc", while
  // "/v1/admin/lobbies/" and "/v1/admin/lobbies/abc/x" end in the 404.
  if (method == "DELETE" && startsWith(path, lobbyPrefix) && path.size() > lobbyPrefix.size() &&
      path.find('/', lobbyPrefix.size()) == std::string::npos) {
    const std::string id = path.substr(lobbyPrefix.size());
    admin_.deleteLobby(id);
    // Reached only when `deleteLobby` did not throw; the id comes from the request, so the log
    // takes at most 64 characters of it.
    logLine("operator: deleted lobby ", id.substr(0, 64));
    return jsonReply(nullptr);
  }
  throw ApiError(404, ErrorKind::Operator, "no such endpoint");
}

}  // namespace openride::services
