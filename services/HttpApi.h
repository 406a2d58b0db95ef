#pragma once
// The HTTP routes of the server: each checks the bearer token (but sign-in),
// hands the JSON body to a service and turns every failure into
// {"error": {"kind", "message"}} with its status.
namespace httplib {
class Server;
}

namespace openride::services {

class AuthService;
class LobbyService;
class RelayService;
struct ServiceSettings;

class HttpApi {
 public:
  HttpApi(AuthService& auth, LobbyService& lobbies, RelayService& relay,
          const ServiceSettings& settings)
      : auth_(auth), lobbies_(lobbies), relay_(relay), settings_(settings) {}

  void install(httplib::Server& server, bool logRequests = true);

 private:
  AuthService& auth_;
  LobbyService& lobbies_;
  RelayService& relay_;
  const ServiceSettings& settings_;
};

}  // namespace openride::services
