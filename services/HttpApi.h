#pragma once
// The HTTP routes of the server: each checks the bearer token (but sign-in),
// hands the JSON body to a service and turns every failure into
// {"error": {"kind", "message"}} with its status. It knows requests only as
// the plain records below, so the network front can change beneath it.
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/ApiError.h"

namespace openride::services {

class AuthService;
class ConsoleFront;
class HouseAdsApi;
class LobbyService;
class RelayService;
struct ServiceSettings;

struct HttpRequest {
  std::string method;
  /// The path, percent-decoded, without the query.
  std::string path;
  std::string authorization;
  std::string body;
  /// The caller's network address, for the limits per address.
  std::string remoteAddress;
  /// The query after '?', still percent-encoded.
  std::string query;
  /// Every header field as sent (names in any case).
  std::vector<std::pair<std::string, std::string>> headers;

  /// The first field named `name` (any case), or empty.
  std::string header(std::string_view name) const;
};

struct HttpReply {
  int status = 200;
  /// JSON text unless `contentType` says otherwise; empty for 204 No Content.
  std::string body;
  std::string contentType = "application/json";
  /// Fields added to the reply's header (Set-Cookie, Location, ...).
  std::vector<std::pair<std::string, std::string>> headers;
};

class HttpApi {
 public:
  HttpApi(AuthService& auth, LobbyService& lobbies, RelayService& relay,
          const ServiceSettings& settings, bool logRequests = true);

  /// Routes one request; never throws.
  HttpReply handle(const HttpRequest& request) const;
  /// Hands /console and /v1/admin to the operator's console; without one they answer 404.
  void attachConsole(const ConsoleFront& console) { console_ = &console; }
  /// Hands /v1/ads to the house adverts; without them it answers 404.
  void attachAdverts(const HouseAdsApi& adverts) { adverts_ = &adverts; }
  /// The error reply for a request the front refused before routing it (413, 431, 400).
  static HttpReply refusal(int status, const std::string& path, const std::string& message);

 private:
  using Json = nlohmann::json;
  /// `fn` returns the body, or null for 204 No Content.
  using Handler = std::function<Json(const std::string& player, const HttpRequest& request,
                                     const std::smatch& match, const Json& body)>;
  struct Route {
    std::string method;
    std::regex pattern;
    ErrorKind kind;
    bool needsPlayer;
    Handler handler;
  };
  void add(const char* method, const char* pattern, ErrorKind kind, bool needsPlayer, Handler handler);
  HttpReply run(const Route& route, const HttpRequest& request, const std::smatch& match,
                std::string& player) const;

  AuthService& auth_;
  LobbyService& lobbies_;
  RelayService& relay_;
  const ServiceSettings& settings_;
  bool logRequests_;
  const ConsoleFront* console_ = nullptr;
  const HouseAdsApi* adverts_ = nullptr;
  std::vector<Route> routes_;
};

}  // namespace openride::services
