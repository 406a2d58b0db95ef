#pragma once
// The cloud services over HTTP with JSON (cpp-httplib's client). Calls run in
// order on one worker thread over a kept-alive connection; each answers
// through its callback from that thread.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "core/services/ServicesBackend.h"

namespace httplib {
class Client;
}

namespace openride::services {

struct HttpServicesSettings {
  /// The services' host name or address.
  std::string host = "127.0.0.1";
  /// The services' HTTP port.
  std::uint16_t port = 7350;
  /// How long to wait for a connection (seconds).
  int connectTimeoutSeconds = 5;
  /// How long to wait for a reply (seconds).
  int readTimeoutSeconds = 15;
};

class HttpServicesBackend final : public ServicesBackend {
 public:
  explicit HttpServicesBackend(HttpServicesSettings settings);
  ~HttpServicesBackend() override;
  HttpServicesBackend(const HttpServicesBackend&) = delete;
  HttpServicesBackend& operator=(const HttpServicesBackend&) = delete;

  void checkReachable(BackendReply<Done> reply) override;
  void signInAnonymously(BackendReply<SignInGrant> reply) override;
  void createLobby(const std::string& token, const std::string& name, int maxPlayers,
                   const LobbyCreateOptions& options, BackendReply<Lobby> reply) override;
  void joinLobby(const std::string& token, const std::string& lobbyId,
                 BackendReply<Lobby> reply) override;
  void getLobby(const std::string& token, const std::string& lobbyId,
                BackendReply<Lobby> reply) override;
  void joinedLobbies(const std::string& token,
                     BackendReply<std::vector<std::string>> reply) override;
  void removePlayer(const std::string& token, const std::string& lobbyId,
                    const std::string& playerId, BackendReply<Done> reply) override;
  void deleteLobby(const std::string& token, const std::string& lobbyId,
                   BackendReply<Done> reply) override;
  void heartbeat(const std::string& token, const std::string& lobbyId,
                 BackendReply<Done> reply) override;
  void queryLobbies(const std::string& token, const LobbyQueryOptions& options,
                    BackendReply<LobbyQueryPage> reply) override;
  void createAllocation(const std::string& token, int maxConnections,
                        BackendReply<RelayAllocation> reply) override;
  void joinCode(const std::string& token, const std::string& allocationId,
                BackendReply<std::string> reply) override;
  void joinAllocation(const std::string& token, const std::string& joinCode,
                      BackendReply<RelayAllocation> reply) override;
  void requestAdvert(const std::string& token, const AdvertRequest& request,
                     BackendReply<AdvertFill> reply) override;
  void reportAdvert(const std::string& unit, const std::string& creativeId, AdvertEventKind kind,
                    BackendReply<Done> reply) override;
  void advertPicture(const std::string& path, BackendReply<std::string> reply) override;

 private:
  /// One HTTP exchange: the raw status and body, or a transport failure (status 0).
  struct Exchange {
    int status = 0;
    std::string body;
    std::string failure;
  };
  using Job = std::function<void(httplib::Client*)>;

  void enqueue(Job job);
  void run();
  Exchange exchange(httplib::Client* client, const std::string& method, const std::string& path,
                    const std::string& token, const std::string& body);
  /// Queues the request; `parse` turns a 2xx body into the value, failures become Errors of `kind`.
  template <class T, class Parse>
  void call(const char* kind, std::string method, std::string path, std::string token,
            std::string body, BackendReply<T> reply, Parse parse);

  HttpServicesSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace openride::services
