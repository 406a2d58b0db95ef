#include "app/Platform.h"

#include <chrono>

#include "core/audio/AudioComponents.h"
#include "core/gui/GuiComponents.h"
#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/Settings.h"
#include "core/render/RenderComponents.h"
#include "core/scene/Engine.h"
#include "core/services/CloudServices.h"
#include "core/services/TransportRelayData.h"
#include "platform/enet/EnetTransport.h"
#include "platform/enet/RelayLink.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/httplib/ServicesConnection.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumCipherSuite.h"

namespace openride::app {

namespace {

std::unique_ptr<enet::OuterLink> openRelayLink(const net::RelayServerData& data, std::string& error) {
  services::RelayConnectionData connection;
  if (!services::fromTransportData(data, connection)) {
    error = "the relay allocation id is not 16 bytes";
    return nullptr;
  }
  auto socket = std::make_unique<relay::RelayDatagramClient>();
  if (!socket->connect(connection, std::chrono::seconds(5))) {
    error = socket->error();
    return nullptr;
  }
  return std::make_unique<enet::RelayLink<relay::RelayDatagramClient>>(std::move(socket));
}

class WiredPlatform : public Platform {
 public:
  WiredPlatform(Engine& engine, const Options& options) {
    engine.setService<net::CipherSuite>(&cipher_);
    relayFactory_ = openRelayLink;
    engine.setService<enet::EnetTransport::RelayLinkFactory>(&relayFactory_);
    startServices(engine, options);
    if (options.headless) headless_ = installHeadless(engine);
  }

  int runWindowed(Engine&, const Options&) override {
    log::error("this build has no window support; run with --headless");
    return 1;
  }
  bool screenshot(Engine&, const Options&) override {
    log::error("this build has no renderer; screenshots need the window platform");
    return false;
  }

 private:
  // The game reaches its services at the configured address, or runs its own
  // on loopback; a failure leaves the game playable offline.
  void startServices(Engine& engine, const Options& options) {
    std::string address = Settings::get("servicesAddress");
    if (address == "off" || options.dump) return;
    std::string error;
    connection_ = services::ServicesConnection::open(address, error);
    if (!connection_) {
      log::error("cloud services unavailable: ", error);
      return;
    }
    cloud_ = std::make_unique<services::CloudServices>(connection_->backend());
    engine.setService<services::CloudServices>(cloud_.get());
    log::info("cloud services ", connection_->embedded() ? "embedded on loopback port " : "at port ",
              connection_->httpPort());
  }

  sodium::SodiumCipherSuite cipher_;
  enet::EnetTransport::RelayLinkFactory relayFactory_;
  std::unique_ptr<services::ServicesConnection> connection_;
  std::unique_ptr<services::CloudServices> cloud_;
  std::unique_ptr<HeadlessPlatform> headless_;
};

}  // namespace

std::unique_ptr<Platform> Platform::install(Engine& engine, const Options& options) {
  return std::make_unique<WiredPlatform>(engine, options);
}

void registerAllComponents() {
  registerRenderComponents();
  registerAudioComponents();
  registerGuiComponents();
  registerComponent<net::NetManager>();
  registerComponent<net::NetObject>();
  registerComponent<net::NetTransform>();
  registerComponent<enet::EnetTransport>();
}

}  // namespace openride::app
