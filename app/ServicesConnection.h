#pragma once
// How the game reaches its cloud services: the configured address, or, when
// none is configured, a server instance started inside the game on loopback,
// so hosting a room works on one machine with no set-up. It lives in app/
// because it wires the services server to the HTTP client of platform/httplib.
#include <cstdint>
#include <memory>
#include <string>

#include "core/services/ServicesBackend.h"
#include "core/time/Result.h"

namespace openride::services {

class ServicesServer;
class HttpServicesBackend;

/// How the game's own server instance runs, when it starts one.
struct EmbeddedServices {
  /// An IPv4 address of this machine to listen on, so that players on the same network can reach it; empty: loopback.
  std::string listenHost;
  /// The house adverts' folder (creatives.json and its pictures); empty serves none.
  std::string advertsFolder;
  /// A file holding the operator key that opens the advert counts and the console; empty leaves them shut.
  std::string operatorKeyFile;
  /// A line for every request answered: for whoever hosts friends and wants to see them come in.
  bool logRequests = false;
};

class ServicesConnection {
 public:
  /// `address` is "host:port", or empty for an embedded server. Fails (kind
  /// "services") when the address is malformed or the embedded server cannot start.
  /// An embedded server runs as `embedded` says (and fails to open when its operator key file cannot be read).
  static Result<std::unique_ptr<ServicesConnection>> open(const std::string& address,
                                                          const EmbeddedServices& embedded = {});
  ~ServicesConnection();

  ServicesBackend& backend();
  bool embedded() const { return embedded_ != nullptr; }
  /// The HTTP port in use (the embedded server's, when embedded).
  std::uint16_t httpPort() const { return httpPort_; }

 private:
  ServicesConnection() = default;
  std::unique_ptr<ServicesServer> embedded_;
  std::unique_ptr<HttpServicesBackend> backend_;
  std::uint16_t httpPort_ = 0;
};

}  // namespace openride::services
