/*
 * Runs a TURN server as a child process on loopback for as long as a CoturnProcess object lives.
 * The constructor picks a port, starts the program and returns only if it is still running a
 * moment later; the destructor stops it and waits for its exit. pid_ ties the two together, with
 * -1 meaning there is no child to signal.
 */
#include "bench/services/CoturnProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/services/ServerProcess.h"

namespace openride::bench {

namespace {

/// A UDP port free on loopback right now; turnserver binds it a moment later.
std::uint16_t freeUdpPort() {
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // sin_port is still zero here, so the kernel picks a free port, and getsockname reads back which
  // one.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t length = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace

std::optional<std::string> CoturnProcess::find() {
  const char* path = std::getenv("PATH");
  // Folders are tried in PATH order and the first executable match wins; the fixed list serves
  // only when PATH is unset.
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/turnserver";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

CoturnProcess::CoturnProcess(const std::string& program, int relayThreads) {
  const std::uint16_t port = freeUdpPort();
  address_.sin_family = AF_INET;
  address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address_.sin_port = htons(port);
  const TurnCredential user = credential();
  std::vector<std::string> argv = {
      program, "-n",  // no configuration file: only what follows
      "--listening-ip=127.0.0.1", "--listening-port=" + std::to_string(port), "--relay-ip=127.0.0.1",
      "--allow-loopback-peers", "--relay-threads=" + std::to_string(relayThreads),
      "--lt-cred-mech", "--user=" + user.user + ":" + user.password, "--realm=bench.openride.invalid",
      "--userdb=" + folder_ / "turndb", "--pidfile=" + folder_ / "turnserver.pid",
      "--log-file=" + folder_ / "turnserver.log", "--simple-log", "--no-stdout-log",
      // UDP only, as our relay: no TCP, TLS or DTLS listeners, no CLI, no NAT discovery.
      "--no-tcp", "--no-tls", "--no-dtls", "--no-tcp-relay", "--no-cli", "--no-rfc5780",
      "--no-software-attribute"};
  const int output = open((folder_ / "turnserver.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_ = services::testing::spawnProgram(std::move(argv), output, output);
  close(output);
  if (pid_ < 0) throw std::runtime_error("could not start " + program);
  // A wrong option ends it at once; give it that moment before the first request.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has exited, which
  // also reaps it. The log is read before the throw destroys folder_.
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    throw std::runtime_error(program + " exited at start:\n" + log());
  }
}

CoturnProcess::~CoturnProcess() {
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  // SIGTERM gets up to 100 polls of 20 ms, about 2 s, before SIGKILL; the last waitpid blocks so
  // that no zombie remains.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string CoturnProcess::log() const {
  std::string out;
  for (const char* name : {"turnserver.out", "turnserver.log"}) {
    // A file that does not exist yet adds nothing, so this also works after an early exit.
    std::ifstream in(folder_ / name);
    out += std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

}  // namespace openride::bench
