/*
 * Sends the game's service calls over HTTP from one worker thread, so callers never wait for the
 * network. Each public method queues a job; the worker takes jobs in order, performs the exchange
 * and hands the reply a parsed value or an error. Replies to queued jobs therefore run on the
 * worker thread, and a slow one holds up the jobs behind it. The queue and the stopping flag are
 * shared under the mutex, while the HTTP client belongs to the worker alone. On destruction the
 * jobs still queued are answered as failed.
 */
#include "platform/httplib/HttpServicesBackend.h"

#include <httplib.h>

#include "platform/httplib/ServicesJson.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

// Ids come from the player's preferences or from other players: they are
// sent as one escaped path segment, so none can reach another route.
std::string segment(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned because bytes above 127 would be negative in a signed char, which isalnum
  // does not accept and which would index the hex table out of range.
  for (unsigned char c : text) {
    // These characters pass unchanged and other bytes become a percent sign and two hex digits. A
    // slash is 0x2F, so "a/b" becomes "a%2Fb" and stays one segment; a two-byte UTF-8 letter
    // becomes two escapes.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  // An empty id would make its segment vanish and turn the path into a different one, so an
  // escaped space stands in for it.
  return out.empty() ? "%20" : out;
}

// Prefers the kind and message the services put in the body's error object, and falls back to the
// caller's kind and the bare status. Parsing runs with exceptions off, so a body that is not JSON
// gives a discarded value, which is no object and takes the fallback.
Error errorFrom(const char* kind, int status, const std::string& body) {
  Json parsed = Json::parse(body, nullptr, false);
  if (parsed.is_object() && parsed.contains("error") && parsed["error"].is_object()) {
    const Json& e = parsed["error"];
    return Error{e.value("kind", kind), e.value("message", "request failed"), status};
  }
  return Error{kind, "the services answered HTTP " + std::to_string(status), status};
}

}  // namespace

// The worker starts inside the initialiser list and uses the queue, mutex, condition and settings
// at once. Members are built in the order the class declares them, so worker_ has to be declared
// after everything run() touches.
HttpServicesBackend::HttpServicesBackend(HttpServicesSettings settings)
    : settings_(std::move(settings)), worker_([this] { run(); }) {}

// The flag is set under the mutex so the worker cannot miss it between testing its condition and
// going to sleep. Joining waits for a request already under way, which can last as long as the
// timeouts allow.
HttpServicesBackend::~HttpServicesBackend() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

// May be called from several threads. The notification comes after the lock is released, so the
// woken worker does not run straight into a held mutex.
void HttpServicesBackend::enqueue(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void HttpServicesBackend::run() {
  // Created on the worker and used by it alone, so it needs no lock; keep-alive lets successive
  // jobs reuse one connection.
  httplib::Client client(settings_.host, settings_.port);
  client.set_keep_alive(true);
  client.set_tcp_nodelay(true);
  client.set_connection_timeout(settings_.connectTimeoutSeconds);
  client.set_read_timeout(settings_.readTimeoutSeconds);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // The condition guards against spurious wake-ups and also catches jobs queued before the
      // wait began.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, nothing left
      job = std::move(jobs_.front());
      jobs_.pop_front();
      if (stopping_) {
        // Shutting down: answer what is left as failed instead of sending it.
        lock.unlock();
        // A null client makes exchange() report the shutdown, so the job still answers its caller.
        // The lock is given up first, because a reply that queues another call would otherwise
        // wait for a mutex its own thread holds.
        job(nullptr);
        continue;
      }
    }
    // Runs with the mutex released, so other threads can queue jobs while a request is in
    // progress.
    job(&client);
  }
}

// A non-empty failure means no HTTP answer arrived. Otherwise status and body are filled in, even
// for a 404 or 500, and judging the status is left to the caller.
HttpServicesBackend::Exchange HttpServicesBackend::exchange(httplib::Client* client,
                                                            const std::string& method,
                                                            const std::string& path,
                                                            const std::string& token,
                                                            const std::string& body) {
  Exchange out;
  if (!client) {
    out.failure = "the services client is shutting down";
    return out;
  }
  httplib::Headers headers;
  // Calls that pass an empty token, such as the health check and the sign-in, go out without the
  // header.
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  // Any method other than GET and DELETE is sent as a POST, and only a POST carries the body.
  httplib::Result result =
      method == "GET"      ? client->Get(path.c_str(), headers)
      : method == "DELETE" ? client->Delete(path.c_str(), headers)
                           : client->Post(path.c_str(), headers, body, "application/json");
  if (!result) {
    out.failure = "cannot reach the services at " + settings_.host + ":" +
                  std::to_string(settings_.port) + " (" + httplib::to_string(result.error()) + ")";
    return out;
  }
  out.status = result->status;
  out.body = result->body;
  return out;
}

// The common path of the JSON calls: it queues one exchange and replies once, with the first
// problem met or with the parsed value. The checks go from transport failure to status, then to
// JSON syntax, and last to the fields that parse expects. An error from the first check has status
// 0, and the later ones keep the HTTP status.
template <class T, class Parse>
void HttpServicesBackend::call(const char* kind, std::string method, std::string path,
                               std::string token, std::string body, BackendReply<T> reply,
                               Parse parse) {
  // The strings are moved into the job because the caller's own may be gone by the time it runs.
  // kind stays a plain pointer, so it must outlive the job, as a string literal does. Capturing
  // this is sound because the destructor joins the worker.
  enqueue([this, kind, method = std::move(method), path = std::move(path),
           token = std::move(token), body = std::move(body), reply = std::move(reply),
           parse](httplib::Client* client) {
    Exchange e = exchange(client, method, path, token, body);
    if (!e.failure.empty()) {
      reply(Result<T>(Error{kind, e.failure, 0}));
      return;
    }
    if (e.status < 200 || e.status >= 300) {
      reply(Result<T>(errorFrom(kind, e.status, e.body)));
      return;
    }
    // An empty body becomes a JSON null, which is not a discarded value. A 204 answer to a delete
    // therefore succeeds, while a truncated body is refused as not JSON.
    const Json json = e.body.empty() ? Json() : Json::parse(e.body, nullptr, false);
    if (json.is_discarded()) {
      reply(Result<T>(Error{kind, "unexpected reply from the services: not JSON", e.status}));
      return;
    }
    // parse may return a plain value, as the Done lambdas do, or a Result carrying its own error;
    // both convert to Result<T> here.
    Result<T> parsed = parse(json);
    if (!parsed) {
      reply(Result<T>(Error{kind, "unexpected reply from the services: " + parsed.message(), e.status}));
      return;
    }
    reply(std::move(parsed));
  });
}

// The content of the answer is ignored: a 2xx status with an empty body or valid JSON counts as
// reachable.
void HttpServicesBackend::checkReachable(BackendReply<Done> reply) {
  call<Done>("services", "GET", "/v1/health", "", "", std::move(reply),
             [](const Json&) { return Done{}; });
}

// Sends no token because this is the call that obtains one; the token in the grant is what the
// lobby and relay calls expect to be given.
void HttpServicesBackend::signInAnonymously(BackendReply<SignInGrant> reply) {
  call<SignInGrant>("auth", "POST", "/v1/auth/anonymous", "", "{}", std::move(reply),
                    [](const Json& j) {
                      ReplyReader read;
                      SignInGrant grant{read.text(j, "playerId"), read.text(j, "token")};
                      return read.finish(std::move(grant));
                    });
}

void HttpServicesBackend::createLobby(const std::string& token, const std::string& name,
                                      int maxPlayers, const LobbyCreateOptions& options,
                                      BackendReply<Lobby> reply) {
  call<Lobby>("lobby", "POST", "/v1/lobbies", token, createLobbyJson(name, maxPlayers, options).dump(),
              std::move(reply), lobbyFromJson);
}

// The body names no player, so the token alone tells the services who is joining.
void HttpServicesBackend::joinLobby(const std::string& token, const std::string& lobbyId,
                                    BackendReply<Lobby> reply) {
  call<Lobby>("lobby", "POST", "/v1/lobbies/" + segment(lobbyId) + "/join", token, "{}",
              std::move(reply), lobbyFromJson);
}

void HttpServicesBackend::getLobby(const std::string& token, const std::string& lobbyId,
                                   BackendReply<Lobby> reply) {
  call<Lobby>("lobby", "GET", "/v1/lobbies/" + segment(lobbyId), token, "", std::move(reply),
              lobbyFromJson);
}

void HttpServicesBackend::joinedLobbies(const std::string& token,
                                        BackendReply<std::vector<std::string>> reply) {
  call<std::vector<std::string>>("lobby", "GET", "/v1/lobbies/joined", token, "", std::move(reply),
                                 [](const Json& j) {
                                   ReplyReader read;
                                   std::vector<std::string> ids;
                                   const Json& list = read.list(j, "ids");
                                   // Stops at the first entry that is not a text and names its
                                   // position: for ["a", 5] the error is on "ids.1". The whole
                                   // list is then refused, not shortened.
                                   for (std::size_t i = 0; i < list.size() && read.ok(); ++i) {
                                     if (list[i].is_string()) ids.push_back(list[i].get<std::string>());
                                     else read.fail("ids." + std::to_string(i), "expects a text");
                                   }
                                   return read.finish(std::move(ids));
                                 });
}

// Each id is escaped by itself, so a slash inside one cannot shift the other: a player id "p/1"
// ends the path as "/players/p%2F1".
void HttpServicesBackend::removePlayer(const std::string& token, const std::string& lobbyId,
                                       const std::string& playerId, BackendReply<Done> reply) {
  call<Done>("lobby", "DELETE", "/v1/lobbies/" + segment(lobbyId) + "/players/" + segment(playerId),
             token, "", std::move(reply), [](const Json&) { return Done{}; });
}

void HttpServicesBackend::deleteLobby(const std::string& token, const std::string& lobbyId,
                                      BackendReply<Done> reply) {
  call<Done>("lobby", "DELETE", "/v1/lobbies/" + segment(lobbyId), token, "", std::move(reply),
             [](const Json&) { return Done{}; });
}

void HttpServicesBackend::heartbeat(const std::string& token, const std::string& lobbyId,
                                    BackendReply<Done> reply) {
  call<Done>("lobby", "POST", "/v1/lobbies/" + segment(lobbyId) + "/heartbeat", token, "{}",
             std::move(reply), [](const Json&) { return Done{}; });
}

// A POST although it only reads, because the query options travel as a JSON body.
void HttpServicesBackend::queryLobbies(const std::string& token, const LobbyQueryOptions& options,
                                       BackendReply<LobbyQueryPage> reply) {
  call<LobbyQueryPage>("lobby", "POST", "/v1/lobbies/query", token, queryJson(options).dump(),
                       std::move(reply), pageFromJson);
}

// The double braces build an object with one member, so a limit of 4 is sent as
// {"maxConnections":4}.
void HttpServicesBackend::createAllocation(const std::string& token, int maxConnections,
                                           BackendReply<RelayAllocation> reply) {
  call<RelayAllocation>("relay", "POST", "/v1/relay/allocations", token,
                        Json{{"maxConnections", maxConnections}}.dump(), std::move(reply),
                        allocationFromJson);
}

void HttpServicesBackend::joinCode(const std::string& token, const std::string& allocationId,
                                   BackendReply<std::string> reply) {
  call<std::string>("relay", "GET", "/v1/relay/allocations/" + segment(allocationId) + "/joincode",
                    token, "", std::move(reply),
                    [](const Json& j) {
                      ReplyReader read;
                      std::string code = read.text(j, "joinCode");
                      return read.finish(std::move(code));
                    });
}

// The code travels in the JSON body, where dump() does the escaping, so it does not go through
// segment().
void HttpServicesBackend::joinAllocation(const std::string& token, const std::string& joinCode,
                                         BackendReply<RelayAllocation> reply) {
  call<RelayAllocation>("relay", "POST", "/v1/relay/join", token,
                        Json{{"joinCode", joinCode}}.dump(), std::move(reply), allocationFromJson);
}

// With the non-personalised choice the token is left out as well as npa being set to 1, so the
// request does not carry the player's sign-in.
void HttpServicesBackend::requestAdvert(const std::string& token, const AdvertRequest& request,
                                        BackendReply<AdvertFill> reply) {
  const Json body = {{"unit", request.unit}, {"npa", request.nonPersonalised ? 1 : 0}};
  call<AdvertFill>("adverts", "POST", "/v1/ads/request", request.nonPersonalised ? "" : token, body.dump(),
                   std::move(reply), advertFillFromJson);
}

// Sent without a token: the event names the unit, the creative and the kind, and nothing about the
// player.
void HttpServicesBackend::reportAdvert(const std::string& unit, const std::string& creativeId,
                                       AdvertEventKind kind, BackendReply<Done> reply) {
  const Json body = {{"unit", unit}, {"creative", creativeId}, {"event", advertEventName(kind)}};
  call<Done>("adverts", "POST", "/v1/ads/events", "", body.dump(), std::move(reply),
             [](const Json&) { return Done{}; });
}

// Does not go through call(), which would try to parse the picture's bytes as JSON. A refused path
// is answered at once on the calling thread, whereas a queued request replies on the worker.
void HttpServicesBackend::advertPicture(const std::string& path, BackendReply<std::string> reply) {
  // Only the services' own picture folder: a creative naming anything else is refused here.
  static constexpr std::string_view kPictures = "/v1/ads/pictures/";
  // Searching backwards from position 0 tests for the prefix only. "/v1/ads/pictures/a.png" gives
  // "a.png"; a path with another start gives an empty name, and "/v1/ads/pictures/x/a.png" gives
  // "x/a.png", which the slash test refuses.
  const std::string name = path.rfind(kPictures, 0) == 0 ? path.substr(kPictures.size()) : std::string();
  if (name.empty() || name.find('/') != std::string::npos) {
    reply(Result<std::string>::failure("adverts", "advert picture outside the services' pictures: " + path));
    return;
  }
  enqueue([this, path = std::string(kPictures) + segment(name), reply = std::move(reply)](httplib::Client* client) {
    Exchange e = exchange(client, "GET", path, "", "");
    if (!e.failure.empty()) return reply(Result<std::string>(Error{"adverts", e.failure, 0}));
    // Stricter than the 2xx range in call(): a 204, for example, brings no picture and is answered
    // as an error.
    if (e.status != 200) return reply(Result<std::string>(errorFrom("adverts", e.status, e.body)));
    reply(Result<std::string>(std::move(e.body)));
  });
}

}  // namespace openride::services
