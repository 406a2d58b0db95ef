#pragma once
// The HTTP/1.1 side of the server on Boost.Beast: one event loop per thread,
// so a connection that is idle, slow or flooding costs a socket and a buffer
// but never a thread. Every request is held to the limits in ServiceSettings
// (header bytes and count, body bytes, header and body time, idle time,
// connections per address) before HttpApi sees it.
#include <cstdint>
#include <memory>
#include <string>

namespace openride::services {

class HttpApi;
struct ServiceSettings;

class HttpFront {
 public:
  HttpFront(const HttpApi& api, const ServiceSettings& settings);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  /// Binds and listens (port 0 picks a free one); throws std::runtime_error with the reason.
  void listen(const std::string& host, std::uint16_t port);
  std::uint16_t port() const;
  /// Serves on `threads` event-loop threads until stop().
  void start(int threads);
  /// Closes every connection and joins the threads; safe to call twice.
  void stop();

 private:
  struct Loop;
  std::unique_ptr<Loop> loop_;
};

}  // namespace openride::services
