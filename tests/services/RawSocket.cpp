/*
 * Opens IPv4 sockets from a chosen loopback address and moves raw bytes through them, with helpers
 * to read an HTTP status and a process's memory. The connect functions hand an open descriptor to
 * the caller, who must close it; rawExchange opens and closes its own.
 */
#include "tests/services/RawSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

namespace openride::services::testing {
namespace {

sockaddr_in loopback(const char* ip, std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  inet_pton(AF_INET, ip, &address.sin_addr);
  return address;
}

// Binding before connecting is what makes the peer see `sourceIp`; source port 0 lets the system
// pick a free one.
int socketFrom(int type, const char* sourceIp, std::uint16_t port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  sockaddr_in source = loopback(sourceIp, 0);
  sockaddr_in target = loopback("127.0.0.1", port);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int connectFrom(const char* sourceIp, std::uint16_t port) {
  return socketFrom(SOCK_STREAM, sourceIp, port);
}

int udpFrom(const char* sourceIp, std::uint16_t port) {
  return socketFrom(SOCK_DGRAM, sourceIp, port);
}

bool sendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    // One call may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

namespace {

/// Reads (into `text` when given) until the peer closes (true) or `timeout` passes (false).
bool readUntilPeerCloses(int fd, std::chrono::milliseconds timeout, std::string* text) {
  // One deadline covers all reads, so a peer that trickles bytes cannot stretch the wait.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close and a negative result, such as a reset, counts as closed too.
    if (n <= 0) return true;
    if (text) text->append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

std::string readUntilClosed(int fd, std::chrono::milliseconds timeout) {
  std::string text;
  readUntilPeerCloses(fd, timeout, &text);
  return text;
}

bool closedByPeer(int fd, std::chrono::milliseconds timeout) {
  return readUntilPeerCloses(fd, timeout, nullptr);
}

std::string rawExchange(const char* sourceIp, std::uint16_t port, const std::string& request,
                        std::chrono::milliseconds timeout) {
  const int fd = connectFrom(sourceIp, port);
  if (fd < 0) return "";
  std::string reply = sendAll(fd, request) ? readUntilClosed(fd, timeout) : "";
  ::close(fd);
  return reply;
}

int statusOf(const std::string& reply) {
  int status = 0;
  // The minor version is matched but not stored, so one conversion means success: "HTTP/1.1 404
  // Not Found" gives 404.
  return std::sscanf(reply.c_str(), "HTTP/1.%*d %d", &status) == 1 ? status : 0;
}

// Returns -1 when the process has no readable status file or no VmRSS line; stol skips the padding
// and stops before the unit.
long residentKilobytes(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace openride::services::testing
