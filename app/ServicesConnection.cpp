#include "app/ServicesConnection.h"

#include <cstdlib>

#include "platform/httplib/HttpServicesBackend.h"
#include "services/ServerCommandLine.h"
#include "services/ServicesServer.h"

namespace openride::services {

Result<std::unique_ptr<ServicesConnection>> ServicesConnection::open(const std::string& address,
                                                                     const EmbeddedServices& embedded) {
  using R = Result<std::unique_ptr<ServicesConnection>>;
  std::unique_ptr<ServicesConnection> connection(new ServicesConnection());
  HttpServicesSettings settings;
  if (address.empty()) {
    ServerOptions options;
    options.httpPort = 0;
    options.relayPort = 0;
    // Loopback by default: an embedded server serves this machine's games,
    // unless the player names the address friends on the network should use.
    const std::string& listenHost = embedded.listenHost;
    if (!listenHost.empty()) {
      options.httpHost = listenHost;
      options.relayHost = listenHost;
      options.relayPublicHost = listenHost;
    }
    options.httpThreads = 2;
    options.advertsFolder = embedded.advertsFolder;
    options.logRequests = embedded.logRequests;
    // The key is read from a file, so it is in no settings file, command line or log.
    if (!embedded.operatorKeyFile.empty() &&
        (!readOperatorKeyFile(embedded.operatorKeyFile, options.operatorKey) ||
         options.operatorKey.size() < kShortestOperatorKey)) {
      return R::failure("services", "servicesOperatorKeyFile: \"" + embedded.operatorKeyFile +
                                        "\" cannot be read or holds a key shorter than " +
                                        std::to_string(kShortestOperatorKey) + " characters");
    }
    connection->embedded_ = std::make_unique<ServicesServer>(options);
    try {
      connection->embedded_->start();
    } catch (const std::exception& e) {
      return R::failure("services", std::string("cannot start the embedded services: ") + e.what());
    }
    settings.port = connection->embedded_->httpPort();
  } else {
    const auto colon = address.rfind(':');
    char* end = nullptr;
    const long port = colon == std::string::npos ? -1 : std::strtol(address.c_str() + colon + 1, &end, 10);
    if (colon == std::string::npos || colon == 0 || port <= 0 || port > 65535 || *end != '\0') {
      return R::failure("services", "services address must be HOST:PORT, got \"" + address + "\"");
    }
    settings.host = address.substr(0, colon);
    settings.port = static_cast<std::uint16_t>(port);
  }
  connection->httpPort_ = settings.port;
  connection->backend_ = std::make_unique<HttpServicesBackend>(settings);
  return connection;
}

ServicesConnection::~ServicesConnection() {
  backend_.reset();  // its worker finishes before the server it talks to stops
  embedded_.reset();
}

ServicesBackend& ServicesConnection::backend() { return *backend_; }

}  // namespace openride::services
