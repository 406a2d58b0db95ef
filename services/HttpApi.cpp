#include "services/HttpApi.h"

#include <httplib.h>

#include <chrono>
#include <functional>

#include <nlohmann/json.hpp>

#include "services/ApiError.h"
#include "services/AuthService.h"
#include "services/JsonFields.h"
#include "services/LobbyService.h"
#include "services/RelayService.h"
#include "services/ServiceLog.h"
#include "services/ServiceSettings.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// Filled by the route for the request's log line; httplib runs the handler
// and then the logger on the same worker thread.
thread_local std::string requestPlayer;
thread_local Clock::time_point requestStart;

ErrorKind kindOfPath(const std::string& path) {
  if (path.rfind("/v1/relay", 0) == 0) return ErrorKind::Relay;
  if (path.rfind("/v1/auth", 0) == 0) return ErrorKind::Auth;
  return ErrorKind::Lobby;
}

void sendError(httplib::Response& res, int status, ErrorKind kind, const std::string& message) {
  res.status = status;
  res.set_content(Json{{"error", {{"kind", errorKindName(kind)}, {"message", message}}}}.dump(),
                  "application/json");
}

const char* defaultMessage(int status) {
  switch (status) {
    case 404: return "no such endpoint";
    case 405: return "method not allowed here";
    case 413: return "request body too large";
    case 400: return "malformed request";
    default: return "request failed";
  }
}

}  // namespace

void HttpApi::install(httplib::Server& server, bool logRequests) {
  server.set_payload_max_length(settings_.maxBodyBytes);
  // Replies are small and written in pieces; without this, delayed ACKs add
  // tens of milliseconds to every request on a kept-alive connection.
  server.set_tcp_nodelay(true);
  server.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
    requestStart = Clock::now();
    requestPlayer.clear();
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server.set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    if (res.body.empty()) sendError(res, res.status, kindOfPath(req.path), defaultMessage(res.status));
  });
  if (logRequests) server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    const double ms =
        std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
    logLine(req.method, " ", req.path, " ", res.status, " ", static_cast<long long>(ms * 1000) / 1000.0,
            "ms", requestPlayer.empty() ? "" : " player=", requestPlayer.substr(0, 8));
  });

  // Every route but sign-in runs as a signed-in player. `fn` returns the body,
  // or null for 204 No Content.
  using Route = std::function<Json(const std::string& player, const httplib::Request& req,
                                   const Json& body)>;
  auto guarded = [this](ErrorKind kind, bool needsPlayer, Route fn) {
    return [this, kind, needsPlayer, fn](const httplib::Request& req, httplib::Response& res) {
      try {
        std::string player;
        if (needsPlayer) {
          player = auth_.authenticate(req.get_header_value("Authorization"));
          requestPlayer = player;
        }
        const Json body = req.method == "POST" ? parseBody(req.body, kind) : Json::object();
        Json out = fn(player, req, body);
        if (out.is_null()) {
          res.status = 204;
        } else {
          res.status = 200;
          res.set_content(out.dump(), "application/json");
        }
      } catch (const ApiError& e) {
        sendError(res, e.status(), e.kind(), e.what());
      } catch (const std::exception& e) {
        logLine("internal error on ", req.method, " ", req.path, ": ", e.what());
        sendError(res, 500, kind, "internal server error");
      }
    };
  };
  const ErrorKind L = ErrorKind::Lobby, R = ErrorKind::Relay, A = ErrorKind::Auth;

  // Unauthenticated: lets a game tell "services unreachable" from "not signed in".
  server.Get("/v1/health", guarded(A, false, [](auto&, auto&, auto&) {
    return Json{{"status", "ok"}};
  }));
  server.Post("/v1/auth/anonymous", guarded(A, false, [this](auto&, auto&, auto&) {
    Json out = auth_.signInAnonymously();
    requestPlayer = out["playerId"].template get<std::string>();
    return out;
  }));

  server.Post("/v1/lobbies", guarded(L, true, [this](auto& player, auto&, auto& body) {
    return lobbies_.create(player, body);
  }));
  server.Post("/v1/lobbies/query", guarded(L, true, [this](auto& player, auto&, auto& body) {
    return lobbies_.query(player, body);
  }));
  server.Get("/v1/lobbies/joined", guarded(L, true, [this](auto& player, auto&, auto&) {
    return lobbies_.joined(player);
  }));
  server.Post(R"(/v1/lobbies/([^/]+)/join)", guarded(L, true, [this](auto& player, auto& req, auto&) {
    return lobbies_.join(player, req.matches[1].str());
  }));
  server.Post(R"(/v1/lobbies/([^/]+)/heartbeat)",
              guarded(L, true, [this](auto& player, auto& req, auto&) {
                lobbies_.heartbeat(player, req.matches[1].str());
                return Json(nullptr);
              }));
  server.Delete(R"(/v1/lobbies/([^/]+)/players/([^/]+))",
                guarded(L, true, [this](auto& player, auto& req, auto&) {
                  lobbies_.removePlayer(player, req.matches[1].str(), req.matches[2].str());
                  return Json(nullptr);
                }));
  server.Get(R"(/v1/lobbies/([^/]+))", guarded(L, true, [this](auto& player, auto& req, auto&) {
    return lobbies_.get(player, req.matches[1].str());
  }));
  server.Delete(R"(/v1/lobbies/([^/]+))", guarded(L, true, [this](auto& player, auto& req, auto&) {
    lobbies_.remove(player, req.matches[1].str());
    return Json(nullptr);
  }));

  server.Post("/v1/relay/allocations", guarded(R, true, [this](auto& player, auto&, auto& body) {
    return relay_.createAllocation(player, body);
  }));
  server.Get(R"(/v1/relay/allocations/([^/]+)/joincode)",
             guarded(R, true, [this](auto& player, auto& req, auto&) {
               return relay_.joinCode(player, req.matches[1].str());
             }));
  server.Post("/v1/relay/join", guarded(R, true, [this](auto& player, auto& req, auto& body) {
    return relay_.join(player, req.remote_addr, body);
  }));
}

}  // namespace openride::services
