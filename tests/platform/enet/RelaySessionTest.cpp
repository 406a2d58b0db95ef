// A host and a client meeting through the real relay of openride-services on
// loopback, with the encrypted connection type: allocation and join over
// HTTP, then the whole session carried as relay datagrams.
#include <gtest/gtest.h>

#include <sodium.h>

#include <cstdio>

#include "core/log/Log.h"
#include "core/services/RelayWire.h"
#include "platform/enet/RelayLink.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "tests/platform/enet/NetTestWorld.h"
#include "tests/services/ServerProcess.h"
#include "tests/services/ServicesClient.h"

namespace openride::nettest {
namespace {

using Json = nlohmann::json;
using services::testing::ServerProcess;
using services::testing::ServicesClient;

// Turns the services' JSON answer into what the transport needs. The answers to allocating and to
// joining are read the same way, and only isHost tells the two sides apart. A missing field makes
// at() throw, which fails the test.
RelayServerData fromAllocation(const Json& allocation, bool isHost) {
  RelayServerData d;
  d.host = allocation.at("relay").at("host");
  d.port = allocation.at("relay").at("port");
  const auto id = relaywire::parseAllocationId(allocation.at("allocationId").get<std::string>());
  if (id) d.allocationId.assign(id->begin(), id->end());
  const std::string key = allocation.at("key");
  // Base64 text is longer than the bytes it encodes, so its length is room enough; 44 characters
  // ending in one "=" give 32 bytes. The second resize cuts the key to the decoded length.
  d.key.resize(key.size());
  std::size_t length = 0;
  sodium_base642bin(d.key.data(), d.key.size(), key.data(), key.size(), nullptr, &length, nullptr,
                    sodium_base64_VARIANT_ORIGINAL);
  d.key.resize(length);
  d.isHost = isHost;
  d.connectionType = kEncryptedConnectionType;
  return d;
}

// Writes the id bytes as lowercase hex with dashes before bytes 4, 6, 8 and 10, so the sixteen
// bytes 00 to 0f become 00010203-0405-0607-0809-0a0b0c0d0e0f.
std::string idText(const std::vector<std::uint8_t>& id) {
  std::string out;
  char hex[3];
  for (std::size_t i = 0; i < id.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(hex, sizeof hex, "%02x", id[i]);
    out += hex;
  }
  return out;
}

// The factory handed to both transports. It opens a relay socket for the given side and wraps it
// as a link; a failed connect comes back as the error instead of a link.
Result<std::unique_ptr<enet::OuterLink>> relayLink(const RelayServerData& d) {
  services::RelayConnectionData c;
  c.host = d.host;
  c.port = d.port;
  c.allocationId = idText(d.allocationId);
  c.key = d.key;
  c.isHost = d.isHost;
  c.connectionType = d.connectionType;
  // Static, so it outlives this call just as the socket built with it does inside the returned
  // link.
  static const sodium::SodiumAuthenticator authenticator;
  auto socket = std::make_unique<relay::RelayDatagramClient>(authenticator);
  if (Result<Done> connected = socket->connect(c, std::chrono::seconds(10)); !connected) return connected.error();
  return std::make_unique<enet::RelayLink<relay::RelayDatagramClient>>(std::move(socket));
}

TEST(RelaySession, HostAndClientPlayThroughTheRelay) {
  ServerProcess server;
  ASSERT_TRUE(server.started()) << server.log();
  ServicesClient hostApi(server.httpPort()), guestApi(server.httpPort());
  hostApi.signIn();
  guestApi.signIn();
  const auto allocated = hostApi.post("/v1/relay/allocations", {{"maxConnections", 4}});
  ASSERT_EQ(allocated.status, 200) << allocated.message();
  const auto code = hostApi.get("/v1/relay/allocations/" + allocated.body.at("allocationId").get<std::string>() +
                                "/joincode");
  ASSERT_EQ(code.status, 200) << code.message();
  // The guest learns only the join code, and trades it for its own relay data.
  const auto joined = guestApi.post("/v1/relay/join", {{"joinCode", code.body.at("joinCode")}});
  ASSERT_EQ(joined.status, 200) << joined.message();

  // One suite serves both peers and is declared first so that it outlives them.
  sodium::SodiumCipherSuite cipher;
  Peer host(&cipher), client(&cipher);
  host.engine.makeCurrent();
  host.transport->setRelayServerData(fromAllocation(allocated.body, true));
  // Set before startHost: with relay data but no factory the start fails, as the last test shows.
  host.transport->setRelayLinkFactory(relayLink);
  ASSERT_TRUE(host.manager->startHost());
  client.engine.makeCurrent();
  client.transport->setRelayServerData(fromAllocation(joined.body, false));
  client.transport->setRelayLinkFactory(relayLink);
  ASSERT_TRUE(client.manager->startClient());

  const std::vector<Peer*> both{&host, &client};
  // The host's own bike needs no check, since the client's copy of it can only come from a spawn
  // on the host.
  ASSERT_TRUE(runUntil(both, [&] { return client.bikeOf(0) && client.bikeOf(1) && host.bikeOf(1); }, 30));
  client.engine.makeCurrent();
  client.bikeOf(1)->playerName = FixedString32("Via Relay");
  host.engine.makeCurrent();
  host.bikeOf(0)->lean = 0.5f;
  // One value in each direction: the name goes from client to host, the lean from host to client.
  EXPECT_TRUE(runUntil(both, [&] {
    return host.bikeOf(1)->playerName.value().str() == "Via Relay" && client.bikeOf(0)->lean.value() == 0.5f;
  }, 30));

  int stopped = 0;
  client.manager->onClientStopped.addListener([&] { ++stopped; });
  host.engine.makeCurrent();
  // The host's stop has to reach the client across the relay too, and raise its stopped event
  // exactly once.
  host.manager->shutdown();
  EXPECT_TRUE(runUntil(both, [&] { return stopped == 1; }, 30));
}

// No link factory is set here, so startHost must return false and log the reason. The capture is
// created before the call in order to see that line.
TEST(RelaySession, WithoutARelayLinkTheHostSaysWhy) {
  Peer host;
  RelayServerData d;
  d.connectionType = "";
  host.transport->setRelayServerData(d);
  log::Capture capture;
  EXPECT_FALSE(host.manager->startHost());
  EXPECT_TRUE(capture.contains("could not start the host: relay server data was given but this game cannot reach a relay",
                               log::Level::Error));
}

}  // namespace
}  // namespace openride::nettest
