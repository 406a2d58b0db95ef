#pragma once
// A UDP forwarder between one client and the host, standing where a relay
// would: it can flip a bit of the next sealed datagram on its way to the
// host, send datagrams of its own from the client's address, and remembers
// whether some text ever crossed it in the clear.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace openride::nettest {

class TamperProxy {
 public:
  explicit TamperProxy(std::uint16_t hostPort) {
    host_.sin_family = AF_INET;
    host_.sin_port = htons(hostPort);
    host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    clientSide_ = openSocket();
    hostSide_ = openSocket();
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(clientSide_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TamperProxy() {
    close(clientSide_);
    close(hostSide_);
  }
  std::uint16_t port() const { return port_; }
  void tamperNextSealed() { tamper_ = true; }
  bool tampered() const { return tampered_; }
  void watchFor(const std::string& text) { watched_ = text; }
  bool sawInTheClear() const { return sawInTheClear_; }
  /// The last sealed datagram the client sent, as it left the client.
  const std::vector<std::uint8_t>& lastSealed() const { return lastSealed_; }
  /// Sends `data` to the host from the address the host knows the client by.
  void injectToHost(const std::vector<std::uint8_t>& data) {
    sendto(hostSide_, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&host_), sizeof host_);
  }

  void pump() {
    std::uint8_t buf[4096];
    for (;;) {
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n = recvfrom(clientSide_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
      if (n <= 0) break;
      client_ = from;
      haveClient_ = true;
      inspect(buf, static_cast<std::size_t>(n));
      // 0xE5 version 3: a sealed datagram of the encrypted protocol.
      const bool sealed = n > 20 && buf[0] == 0xE5 && buf[2] == 3;
      if (sealed) lastSealed_.assign(buf, buf + n);
      if (tamper_ && sealed) {
        buf[n - 5] ^= 0x40;
        tamper_ = false;
        tampered_ = true;
      }
      sendto(hostSide_, buf, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&host_), sizeof host_);
    }
    for (;;) {
      const ssize_t n = recvfrom(hostSide_, buf, sizeof buf, MSG_DONTWAIT, nullptr, nullptr);
      if (n <= 0) break;
      inspect(buf, static_cast<std::size_t>(n));
      if (haveClient_) {
        sendto(clientSide_, buf, static_cast<std::size_t>(n), 0, reinterpret_cast<sockaddr*>(&client_), sizeof client_);
      }
    }
  }

 private:
  static int openSocket() {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    return s;
  }
  void inspect(const std::uint8_t* data, std::size_t n) {
    if (watched_.empty()) return;
    if (std::search(data, data + n, watched_.begin(), watched_.end()) != data + n) sawInTheClear_ = true;
  }

  int clientSide_ = -1;
  int hostSide_ = -1;
  std::uint16_t port_ = 0;
  sockaddr_in host_{};
  sockaddr_in client_{};
  bool haveClient_ = false;
  bool tamper_ = false;
  bool tampered_ = false;
  std::string watched_;
  bool sawInTheClear_ = false;
  std::vector<std::uint8_t> lastSealed_;
};

}  // namespace openride::nettest
