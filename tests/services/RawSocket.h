#pragma once
// Plain sockets for tests that behave as no well-made client would: idle,
// slow, flooding. Every loopback address is this machine, so a probe can come
// from 127.0.0.2 while the well-behaved client stays on 127.0.0.1.
#include <chrono>
#include <cstdint>
#include <string>

namespace openride::services::testing {

/// A TCP connection from `sourceIp` to 127.0.0.1:`port`; -1 when refused.
int connectFrom(const char* sourceIp, std::uint16_t port);
/// A UDP socket bound to `sourceIp` and connected to 127.0.0.1:`port`.
int udpFrom(const char* sourceIp, std::uint16_t port);
/// Writes all of `text`; false once the peer has closed.
bool sendAll(int fd, const std::string& text);
/// Reads until the peer closes or `timeout` passes; what arrived.
std::string readUntilClosed(int fd, std::chrono::milliseconds timeout);
/// True when the peer closes the connection within `timeout`.
bool closedByPeer(int fd, std::chrono::milliseconds timeout);
/// One request on a fresh connection from `sourceIp`; the whole reply ("" if none).
std::string rawExchange(const char* sourceIp, std::uint16_t port, const std::string& request,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
/// The status of an HTTP reply's first line, 0 when there is none.
int statusOf(const std::string& reply);
/// Resident memory of a process (kilobytes), from /proc.
long residentKilobytes(int pid);

}  // namespace openride::services::testing
