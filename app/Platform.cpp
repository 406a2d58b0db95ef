#include "app/Platform.h"

#include <chrono>
#include <filesystem>

#include "app/DesktopPlatform.h"
#include "app/PreferencesSetup.h"
#include "app/ServicesConnection.h"
#include "core/anim/AnimationSystem.h"
#include "core/audio/AudioClip.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/curl/CurlWebClient.h"
#include "platform/png/PngPictureDecoder.h"
#include "core/log/Log.h"
#include "core/nav/NavMeshAgent.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneFiles.h"
#include "core/reflect/Settings.h"
#include "core/render/Mesh.h"
#include "core/scene/Engine.h"
#include "core/services/CloudServices.h"
#include "core/services/TransportRelayData.h"
#include "platform/enet/EnetTransport.h"
#include "platform/enet/RelayLink.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/houseads/HouseAdsLayer.h"
#include "platform/recast/RecastNavigation.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "platform/sodium/SodiumCipherSuite.h"

namespace openride::app {

namespace {

Result<std::unique_ptr<enet::OuterLink>> openRelayLink(const net::RelayServerData& data) {
  services::RelayConnectionData connection;
  if (!services::fromTransportData(data, connection)) return Error{"relay", "the relay allocation id is not 16 bytes"};
  // Stateless after libsodium's start-up, so one serves every relay connection of the run.
  static const sodium::SodiumAuthenticator authenticator;
  if (!authenticator.ready()) return Error{"relay", "libsodium failed to initialise"};
  auto socket = std::make_unique<relay::RelayDatagramClient>(authenticator);
  if (Result<Done> connected = socket->connect(connection, std::chrono::seconds(5)); !connected)
    return connected.error();
  return std::make_unique<enet::RelayLink<relay::RelayDatagramClient>>(std::move(socket));
}

class WiredPlatform : public Platform {
 public:
  WiredPlatform(Engine& engine, const Options& options) : engine_(engine) {
    physics_ = bullet::BulletPhysics::install(engine);
    anim::AnimationSystem::install(engine);
    installNavigation(engine, options);
    engine.setService<net::CipherSuite>(&cipher_);
    relayFactory_ = openRelayLink;
    engine.setService<enet::EnetTransport::RelayLinkFactory>(&relayFactory_);
    engine.setService<web::WebClient>(&web_);
    engine.setService<web::PictureDecoder>(&pictures_);
    startServices(engine, options);
    audio::AudioClips::instance().setContentRoot(Content::root());
    render::MeshLibrary::instance().setContentRoot(Content::root());
    if (options.headless) {
      headless_ = installHeadless(engine, HeadlessOptions{options.windowWidth, options.windowHeight});
      engine.setService<HeadlessPlatform>(headless_.get());
      return;
    }
    // The window comes before the first scene so that its components find the
    // renderer, the interface and the sound system when they are created.
    WindowOptions window;
    window.contentRoot = Content::root();
    window.width = options.windowWidth;
    window.height = options.windowHeight;
    window.hidden = !options.screenshot.empty();
    window.vsync = options.screenshot.empty();
    window.fixedDelta = static_cast<float>(options.frameDelta);
    window_ = DesktopPlatform::open(engine, window);
    if (window_ && window.hidden) window_->setPresenting(false);
  }

  int runWindowed(Engine&, const Options& options) override {
    if (!window_) {
      log::error("no window could be opened; run with --headless, or under xvfb-run for a virtual display");
      return 1;
    }
    return window_->run({options.frames, options.seconds});
  }

  bool screenshot(Engine& engine, const Options& options) override {
    if (!window_) {
      log::error("no window could be opened for the screenshot (run it under xvfb-run)");
      return false;
    }
    long frames = options.frames.value_or(1);
    const float dt = static_cast<float>(options.frameDelta);
    for (long i = 0; i < frames && !engine.quitRequested(); ++i) engine.runFrame(dt);
    window_->renderer().renderFrame(window_->drawableWidth(), window_->drawableHeight());
    Result<gui::Picture> frame = window_->renderer().readPixels();
    Result<Done> written = frame ? gl::GlRenderer::writePng(options.screenshot, frame.value()) : frame.error();
    if (!written) {
      log::error(written.message());
      return false;
    }
    log::info("screenshot: frame ", frames, " (", frame.value().width, "x", frame.value().height, ") written to ",
              options.screenshot);
    return true;
  }

  // The engine outlives its platform: what is still in its scenes when it
  // goes must not reach services that are gone.
  ~WiredPlatform() override {
    engine_.setService<services::CloudServices>(nullptr);
    engine_.setService<net::CipherSuite>(nullptr);
    engine_.setService<enet::EnetTransport::RelayLinkFactory>(nullptr);
  }

 private:
  // The police cars drive on a navigation mesh baked from the scene's static
  // colliders. A scene with nav-mesh agents is baked as soon as it is loaded,
  // before its first path is asked for, so the wait falls in the load; the
  // bake is kept in the player's data folder, so it is only this long once.
  void installNavigation(Engine& engine, const Options& options) {
    const std::string data = playerDataFolder(options);
    navigation_ = recast::RecastNavigation::install(engine, recast::NavBuildSettings::streets(),
                                                    data.empty() ? std::string() : data + "/cache");
    engine.addHook(Stage::PlatformEvents, [this, &engine](float) {
      const Scene* scene = &engine.activeScene();
      if (scene == navigatedScene_) return;
      navigatedScene_ = scene;
      if (!engine.findFirst<nav::NavMeshAgent>(true)) return;
      const auto started = std::chrono::steady_clock::now();
      Result<Done> baked = navigation_->bake();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
      if (!baked) log::error(baked.message());
      else log::info("navigation: ", navigation_->polygonCount(), " polygons ready in ", took.count(), " s");
    });
  }

  // The game reaches its services at the configured address, or runs its own
  // on loopback; a failure leaves the game playable offline.
  void startServices(Engine& engine, const Options& options) {
    std::string address = Settings::get("servicesAddress");
    if (address == "off" || options.dump) return;
    // The game's own services serve the house adverts of its content folder, when it has them.
    std::string adverts = Content::root() + "/ads";
    if (!std::filesystem::exists(adverts + "/creatives.json")) adverts.clear();
    auto connection = services::ServicesConnection::open(
        address, {Settings::get("servicesListen"), adverts, Settings::get("servicesOperatorKeyFile"),
                  Settings::get("servicesLogRequests") == "1"});
    if (!connection) {
      log::error("cloud services unavailable: ", connection.error().message);
      return;
    }
    connection_ = std::move(connection.value());
    cloud_ = std::make_unique<services::CloudServices>(connection_->backend());
    engine.setService<services::CloudServices>(cloud_.get());
    adverts_ = houseads::HouseAdsLayer::install(engine, cloud_->adverts, pictures_);
    log::info("cloud services ", connection_->embedded() ? "embedded in the game, " : "at ",
              connection_->embedded() ? Settings::get("servicesListen", "127.0.0.1") : address, " port ",
              connection_->httpPort());
    // The store's pages and the cross-promotion come from the services unless the settings name others.
    std::string host = connection_->embedded() ? Settings::get("servicesListen", "127.0.0.1")
                                               : address.substr(0, address.rfind(':'));
    std::string web = "http://" + host + ":" + std::to_string(connection_->httpPort()) + "/web/";
    if (!Settings::has("storePageUrl")) Settings::set("storePageUrl", web + "store");
    if (!Settings::has("crossPromoUrl")) Settings::set("crossPromoUrl", web + "promo/");
  }

  Engine& engine_;
  std::unique_ptr<bullet::BulletPhysics> physics_;
  std::unique_ptr<recast::RecastNavigation> navigation_;
  const Scene* navigatedScene_ = nullptr;
  sodium::SodiumCipherSuite cipher_;
  curl::CurlWebClient web_;
  png::PngPictureDecoder pictures_;
  enet::EnetTransport::RelayLinkFactory relayFactory_;
  std::unique_ptr<services::ServicesConnection> connection_;
  std::unique_ptr<services::CloudServices> cloud_;
  // Before the services it reaches through goes.
  std::unique_ptr<houseads::HouseAdsLayer> adverts_;
  std::unique_ptr<HeadlessPlatform> headless_;
  std::unique_ptr<DesktopPlatform> window_;
};

}  // namespace

std::unique_ptr<Platform> Platform::install(Engine& engine, const Options& options) {
  return std::make_unique<WiredPlatform>(engine, options);
}

void registerAllComponents() {
  registerGameComponents();
  registerComponent<enet::EnetTransport>();
}

}  // namespace openride::app
