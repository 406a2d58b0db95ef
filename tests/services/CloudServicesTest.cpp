// The game's client of the services, against the real server process: every
// call completes on the main thread during a frame, and failures carry the
// service's kind and message.
#include <chrono>
#include <thread>

#include "core/scene/Engine.h"
#include "core/services/CloudServices.h"
#include "platform/httplib/HttpServicesBackend.h"
#include "app/ServicesConnection.h"
#include "platform/relay/RelayDatagramClient.h"
#include "platform/sodium/SodiumAuthenticator.h"
#include "tests/services/ServicesFixture.h"

namespace openride::services::testing {
namespace {

using namespace std::chrono_literals;

/// One player's game: its own backend connection and clients.
struct Game {
  // Members are constructed in declaration order and destroyed in reverse. backend must stay
  // declared above services, so that it exists when services is built from it and is still there
  // while services is torn down.
  explicit Game(std::uint16_t port) : backend(HttpServicesSettings{"127.0.0.1", port}), services(backend) {}
  HttpServicesBackend backend;
  CloudServices services;
};

// Every task in these tests goes through await, which runs frames of the one engine held here.
// Several Game objects can share it, as the host and client of the room test do.
class CloudServicesTest : public ServicesFixture {
 protected:
  /// Runs frames until the task is done (generous deadline), and checks that
  /// its result was handed over on this, the main, thread.
  template <class T>
  Result<T> await(const Task<T>& task) {
    const auto mainThread = std::this_thread::get_id();
    bool onMainThread = false;
    // The flag starts as false, so a callback that ran on another thread, or had not run by the
    // time the loop ends, fails the check below.
    task.then([&](const Result<T>&) { onMainThread = std::this_thread::get_id() == mainThread; });
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    // done() is asked first, so a task that has already finished needs no further frame. The
    // deadline follows real time, not the time step handed to the frame.
    while (!task.done() && std::chrono::steady_clock::now() < deadline) {
      engine_.runFrame(0.016f);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_TRUE(task.done()) << "the task never completed";
    EXPECT_TRUE(onMainThread);
    // result() is read only from a finished task. After a timeout the caller gets an ordinary
    // failure, so its own ok() check fails and the test ends instead of hanging.
    return task.done() ? task.result() : Result<T>::failure("test", "timed out");
  }

  // Initialises first and signs in second. The checks are EXPECT because the ASSERT macros return
  // without a value and cannot be used in a function that returns one. The Game lives on the heap,
  // so its backend and services keep their addresses when it is handed to the caller.
  std::unique_ptr<Game> signedInGame() {
    auto game = std::make_unique<Game>(server_->httpPort());
    EXPECT_TRUE(await(game->services.initialise()).ok());
    EXPECT_TRUE(await(game->services.signIn.signInAnonymously()).ok());
    return game;
  }

  // Belongs to the fixture, so it outlives the Game objects that are local to a test body.
  Engine engine_;
};

// Follows one room from start to end, each step feeding the next: the allocation gives the join
// code, the lobby carries the code, and the client gets it by joining and uses it to reach the
// host's relay connection.
TEST_F(CloudServicesTest, HostCreatesARoomAndAClientFindsJoinsAndReachesItThroughTheRelay) {
  auto host = signedInGame();
  auto client = signedInGame();
  EXPECT_TRUE(host->services.signIn.isSignedIn());
  // Both games sign in anonymously, yet they must be two players, or the join further down would
  // not add a second one.
  EXPECT_NE(host->services.signIn.playerId(), client->services.signIn.playerId());

  // Host: allocation, join code, lobby carrying the code for members only.
  auto allocation = await(host->services.relay.createAllocation(4));
  ASSERT_TRUE(allocation.ok()) << allocation.error().message;
  auto code = await(host->services.relay.getJoinCode(allocation.value().allocationId));
  ASSERT_TRUE(code.ok()) << code.error().message;
  LobbyCreateOptions options;
  // The third argument of the visibility check is the client itself: it reads this entry as empty
  // before joining and as the code afterwards, while VERSION is readable from the start.
  options.data["START_KEY"] = {code.value(), lobbywire::Visibility::Member, "none"};
  options.data["VERSION"] = {"1.2.9", lobbywire::Visibility::Public, "none"};
  auto lobby = await(host->services.lobbies.createLobby("Praia", 4, options));
  ASSERT_TRUE(lobby.ok()) << lobby.error().message;
  EXPECT_TRUE(await(host->services.lobbies.sendHeartbeatPing(lobby.value().id)).ok());

  // Client: the browser's query, newest first, full rooms included.
  LobbyQueryOptions query;
  // Greater than -1 also lets through a room with 0 free slots, since 0 > -1. Comparing with 0
  // would drop full rooms from the list.
  query.filters.push_back({lobbywire::Field::AvailableSlots, "-1", lobbywire::Compare::Gt});
  query.order.push_back({false, lobbywire::Field::Created});
  auto page = await(client->services.lobbies.queryLobbies(query));
  ASSERT_TRUE(page.ok()) << page.error().message;
  // Fatal, since results[0] is read next. Exactly one result also means that no other lobby is
  // visible on this server.
  ASSERT_EQ(page.value().results.size(), 1u);
  EXPECT_EQ(page.value().results[0].dataValue("VERSION"), "1.2.9");
  EXPECT_EQ(page.value().results[0].dataValue("START_KEY"), "") << "members-only before joining";
  EXPECT_TRUE(page.value().continuationToken.empty());

  // The id comes from the query result and not from the host's copy, the way a player picks a room
  // from the browser.
  auto joined = await(client->services.lobbies.joinLobbyById(page.value().results[0].id));
  ASSERT_TRUE(joined.ok()) << joined.error().message;
  EXPECT_EQ(joined.value().players.size(), 2u);
  const std::string startKey = joined.value().dataValue("START_KEY");
  EXPECT_EQ(startKey, code.value());
  auto mine = await(client->services.lobbies.getJoinedLobbies());
  ASSERT_TRUE(mine.ok());
  EXPECT_EQ(mine.value(), std::vector<std::string>{lobby.value().id});

  auto joinAllocation = await(client->services.relay.joinAllocation(startKey));
  ASSERT_TRUE(joinAllocation.ok()) << joinAllocation.error().message;
  EXPECT_FALSE(joinAllocation.value().isHost());

  // Both sockets are built from this authenticator, so it is declared before them and destroyed
  // after them.
  sodium::SodiumAuthenticator authenticator;
  relay::RelayDatagramClient hostSocket(authenticator), clientSocket(authenticator);
  // Comparing the message with an empty string, instead of testing for success, puts the reason
  // for a failed connect into the test output.
  ASSERT_EQ(hostSocket.connect(connectionDataFor(allocation.value(), "dtls"), 10s).message(), "");
  ASSERT_EQ(clientSocket.connect(connectionDataFor(joinAllocation.value(), "dtls"), 10s).message(), "");
  bool delivered = false;
  const std::string hello = "ola";
  // A datagram may be lost, so the greeting is sent again until it arrives. With 20 attempts and a
  // first wait of up to 300 ms each, the loop gives up after about 6 seconds.
  for (int attempt = 0; attempt < 20 && !delivered; ++attempt) {
    clientSocket.send(relaywire::kHostConnection, reinterpret_cast<const std::uint8_t*>(hello.data()),
                      hello.size());
    // The first receive waits for something to arrive, and the following ones, with no wait, drain
    // what is already queued. Events of other types and other payloads are passed over, and |=
    // keeps an earlier hit.
    for (auto event = hostSocket.receive(300ms); event; event = hostSocket.receive(0ms))
      delivered |= event->type == relay::RelayEvent::Type::Data &&
                   std::string(event->payload.begin(), event->payload.end()) == hello;
  }
  EXPECT_TRUE(delivered);

  // Leaving: the client removes itself, the host deletes the room.
  EXPECT_TRUE(await(client->services.lobbies.removePlayer(lobby.value().id,
                                                          client->services.signIn.playerId())).ok());
  EXPECT_TRUE(await(host->services.lobbies.deleteLobby(lobby.value().id)).ok());
  // The client asks after the host's delete, so the 404 shows both that the room is gone for
  // others and that the HTTP status reaches the caller's error.
  auto gone = await(client->services.lobbies.getLobby(lobby.value().id));
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error().status, 404);
}

TEST_F(CloudServicesTest, FailuresCarryTheServiceKindAndMessage) {
  auto game = signedInGame();
  auto missing = await(game->services.lobbies.joinLobbyById("gone-lobby"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, "lobby");
  EXPECT_NE(missing.error().message.find("lobby not found"), std::string::npos) << missing.error().message;

  auto badCode = await(game->services.relay.joinAllocation("NOPE2345"));
  ASSERT_FALSE(badCode.ok());
  EXPECT_EQ(badCode.error().kind, "relay");
  EXPECT_NE(badCode.error().message.find("join code"), std::string::npos) << badCode.error().message;

  auto refused = await(game->services.lobbies.createLobby("", 4, {}));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 400);
  EXPECT_NE(refused.error().message.find("name"), std::string::npos);

  // This game neither initialises nor signs in. The kind is auth although a lobby call was made,
  // which tells the caller that the sign-in is what is lacking.
  Game unsigned_(server_->httpPort());
  auto notSignedIn = await(unsigned_.services.lobbies.queryLobbies({}));
  ASSERT_FALSE(notSignedIn.ok());
  EXPECT_EQ(notSignedIn.error().kind, "auth");
}

TEST_F(CloudServicesTest, UnreachableServicesFailInitialisation) {
  // A port that was just free: nothing listens there.
  Game nowhere(1);
  auto result = await(nowhere.services.initialise());
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, "services");
  EXPECT_FALSE(nowhere.services.initialised());
  // Sign-in is tried although initialisation failed. It must report its own kind, auth instead of
  // services, together with the cause.
  auto signIn = await(nowhere.services.signIn.signInAnonymously());
  ASSERT_FALSE(signIn.ok());
  EXPECT_EQ(signIn.error().kind, "auth");
  EXPECT_NE(signIn.error().message.find("cannot reach"), std::string::npos) << signIn.error().message;
}

class ExpiringCloudServicesTest : public CloudServicesTest {
 protected:
  // The 1500 ms sleeps in the test below must stay longer than this lifetime, or no token would
  // expire.
  std::vector<std::string> serverArgs() const override { return {"--token-lifetime", "1"}; }
};

TEST_F(ExpiringCloudServicesTest, AnExpiredTokenIsRenewedBySigningInAgain) {
  auto game = signedInGame();
  const std::string firstPlayer = game->services.signIn.playerId();
  std::this_thread::sleep_for(1500ms);
  // The caller does nothing about the expired token: the call itself must sign in again and still
  // succeed.
  auto lobby = await(game->services.lobbies.createLobby("Later", 2, {}));
  ASSERT_TRUE(lobby.ok()) << lobby.error().message;
  EXPECT_NE(game->services.signIn.playerId(), firstPlayer) << "signed in again as a new player";
  // The lobby belongs to the new player, so the request was carried out with the renewed token.
  EXPECT_EQ(lobby.value().hostId, game->services.signIn.playerId());
  // A second expiry shows that renewal works more than once, and for the relay client as well as
  // the lobby client.
  std::this_thread::sleep_for(1500ms);
  auto allocation = await(game->services.relay.createAllocation(2));
  EXPECT_TRUE(allocation.ok()) << allocation.error().message;
}

TEST_F(CloudServicesTest, WithoutAnAddressTheGameRunsItsOwnServer) {
  auto opened = ServicesConnection::open("");
  ASSERT_TRUE(opened) << opened.error().message;
  auto& connection = opened.value();
  EXPECT_TRUE(connection->embedded());
  // Declared after the opened connection and so destroyed before it, which keeps the backend alive
  // for as long as services uses it.
  CloudServices services(connection->backend());
  ASSERT_TRUE(await(services.initialise()).ok());
  ASSERT_TRUE(await(services.signIn.signInAnonymously()).ok());
  auto allocation = await(services.relay.createAllocation(2));
  ASSERT_TRUE(allocation.ok()) << allocation.error().message;
  EXPECT_EQ(allocation.value().relayHost, "127.0.0.1");

  // An address without a port must be refused with a message that shows the expected form.
  auto refused = ServicesConnection::open("no-port");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("HOST:PORT"), std::string::npos) << refused.error().message;
}

}  // namespace
}  // namespace openride::services::testing
