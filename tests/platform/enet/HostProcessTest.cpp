// A client joining a host that runs in another process: the player objects
// and values cross a real process boundary, and the host stopping reaches the
// client as a disconnect and a stop.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/platform/enet/NetTestWorld.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so the child gets our
// environment.
extern char** environ;

namespace openride::nettest {
namespace {

// Owns the child process and the read end of a pipe from its standard output. A failed pipe or
// spawn leaves pid_ at -1, which started() reports, so check that before using the rest.
class HostProcess {
 public:
  explicit HostProcess(bool encrypted) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end, and the read end, which only we
    // use, is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string path = OPENRIDE_NET_HOST_PROCESS;
    // args holds bare pointers into path and flag, so both strings must live until posix_spawn
    // returns. The list has to end with a null.
    std::vector<char*> args{path.data()};
    std::string flag = "--encrypted";
    if (encrypted) args.push_back(flag.data());
    args.push_back(nullptr);
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Our copy of the write end isn't needed, and while it stayed open the pipe would never report
    // its end.
    close(out[1]);
    output_ = out[0];
    // Without this, read() in port() would block on a silent child and the deadline would never be
    // looked at.
    fcntl(output_, F_SETFL, O_NONBLOCK);
  }
  ~HostProcess() {
    // Once exitStatus() has reaped the child, its pid may belong to another process, so it must
    // not be signalled. Otherwise SIGKILL ends the child and waitpid() keeps it from staying a
    // zombie.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) close(output_);
  }
  bool started() const { return pid_ > 0; }

  /// The port from the "PORT n" line, waiting up to `seconds`; 0 if none came.
  std::uint16_t port(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
      char buf[256];
      const ssize_t n = read(output_, buf, sizeof buf);
      if (n > 0) text.append(buf, static_cast<std::size_t>(n));
      const auto at = text.find("PORT ");
      // Output can arrive in pieces, so the number is parsed only when its newline is there too. A
      // first read of "PORT 54" from "PORT 54321" would otherwise give port 54.
      if (at != std::string::npos && text.find('\n', at) != std::string::npos) {
        return static_cast<std::uint16_t>(std::stoi(text.substr(at + 5)));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  /// Exit status once it has exited within `seconds`; -1 otherwise.
  int exitStatus(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // WNOHANG makes waitpid() return 0 while the child still runs, so the loop can keep to its
      // deadline. A child ended by a signal gives -1, as a timeout does.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  bool exited_ = false;
};

class HostInAnotherProcess : public ::testing::TestWithParam<bool> {};

TEST_P(HostInAnotherProcess, ClientJoinsPlaysAndSeesTheHostStop) {
  const bool encrypted = GetParam();
  HostProcess process(encrypted);
  ASSERT_TRUE(process.started());
  const std::uint16_t port = process.port(30);
  ASSERT_NE(port, 0) << "the host process never said which port it listens on";

  sodium::SodiumCipherSuite cipher;
  Peer client(&cipher);
  DirectConnectionData to;
  to.address = "127.0.0.1";
  to.port = port;
  to.connectionType = encrypted ? kEncryptedConnectionType : "";
  client.transport->setDirectConnectionData(to);
  std::vector<std::uint64_t> disconnected;
  int stopped = 0;
  // Both listeners are added before startClient(), so no event of the session is missed.
  client.manager->onClientDisconnected.addListener([&](std::uint64_t id) { disconnected.push_back(id); });
  client.manager->onClientStopped.addListener([&] { ++stopped; });
  ASSERT_TRUE(client.manager->startClient());
  const std::vector<Peer*> peers{&client};

  // The host's bike (named by the host) and our own, spawned at our request.
  ASSERT_TRUE(runUntil(peers, [&] {
    // Waiting for the name as well as the bikes shows that values cross between the processes, not
    // only spawns.
    return client.bikeOf(0) && client.bikeOf(1) && client.bikeOf(0)->playerName.value().str() == "host-process";
  }, 30));
  EXPECT_TRUE(client.bikeOf(1)->isOwner());
  EXPECT_FALSE(client.bikeOf(0)->isOwner());
  EXPECT_FALSE(client.bikeOf(0)->isHost());

  // Ask the host to stop, through our own player object.
  PlayerProbe* own = nullptr;
  // The search also finds the host's bike, and only the owned, spawned one is ours to send from.
  for (PlayerProbe* p : client.engine.findAll<PlayerProbe>()) {
    if (p->isOwner() && p->isSpawned()) own = p;
  }
  ASSERT_NE(own, nullptr);
  client.engine.makeCurrent();
  ASSERT_TRUE(own->sendServerRequest(kStopHostRequest));
  ASSERT_TRUE(runUntil(peers, [&] { return stopped == 1; }, 30));
  EXPECT_EQ(disconnected, (std::vector<std::uint64_t>{1}));
  // Zero means the host left by itself with success; a crash by signal would read as -1.
  EXPECT_EQ(process.exitStatus(30), 0);
  // A few more frames after the stop, and then no bike may remain on the client.
  runFor(peers, 0.1);
  EXPECT_EQ(client.count("Bike"), 0u);
}

INSTANTIATE_TEST_SUITE_P(PlainAndEncrypted, HostInAnotherProcess, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Encrypted") : std::string("Plain"); });

}  // namespace
}  // namespace openride::nettest
