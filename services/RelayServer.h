#pragma once
// The relay's UDP side: binds each peer's address to an allocation after the
// peer proves it holds the allocation's key, then forwards Data datagrams
// between a host and its clients (framing in core/services/RelayWire.h).
// Several sockets share the port (SO_REUSEPORT), one thread each: a thread
// reads a batch of datagrams in one call, handles the batch under the state's
// lock, and sends what it produced in one call after letting go of it. A bind request is answered
// from memory (the challenge is a keyed hash of the sender's address), and
// only a sender that proved it receives at its address reaches the store;
// both are rate-limited per source address first. A bound peer's datagrams
// are forwarded up to its own rate, so one peer's flood cannot crowd out the rest.
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "core/services/RelayWire.h"
#include "services/RelayMeter.h"
#include "services/Secrets.h"
#include "services/ServiceSettings.h"
#include "services/ServiceStore.h"
#include "services/TokenBucket.h"

namespace openride::services {

class RelayServer {
 public:
  /// `threads` sockets and threads share the port (at least one).
  RelayServer(AllocationStore& store, const ServiceSettings& settings, int threads = 1);
  ~RelayServer();
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  /// Binds the UDP socket (IPv4; port 0 picks a free one). Throws std::runtime_error.
  void open(const std::string& host, std::uint16_t port);
  std::uint16_t port() const { return port_; }
  void start();
  void stop();
  /// The traffic of the last minutes, readable from any thread.
  const RelayMeter& meter() const { return meter_; }

 private:
  struct Connection {
    sockaddr_in address{};
    std::int64_t lastSeenMs = 0;
    std::string allocationId;
  };
  struct LiveAllocation {
    int maxConnections = 0;
    std::optional<Connection> host;
    std::map<std::uint16_t, Connection> clients;
    std::map<std::string, std::uint16_t> clientIds;  // client allocation id -> connection id
    std::uint16_t nextConnection = 1;
  };
  struct Binding {
    std::string hostAllocationId;
    std::uint16_t connectionId = 0;
    TokenBucket forwarding;
  };

  struct Outgoing {
    sockaddr_in to;
    relaywire::Datagram datagram;
  };
  void run(int socket, bool sweeps);
  void flush(int socket, std::vector<Outgoing>& outgoing);
  void handle(const sockaddr_in& from, const std::uint8_t* data, std::size_t size, std::int64_t now);
  bool allowBindFrom(const sockaddr_in& from, std::int64_t now);
  void forgetQuietSources(std::int64_t now);
  void handleBind(const sockaddr_in& from, const relaywire::Parsed& message, std::int64_t now);
  void handleData(const sockaddr_in& from, const relaywire::Parsed& message, std::int64_t now);
  void handleLeave(const sockaddr_in& from);
  void sweep(std::int64_t now);
  void freeAllocation(const std::string& hostId, const char* why);
  void dropClient(LiveAllocation& live, std::uint16_t connectionId);
  void unbindAddress(const sockaddr_in& address);
  relaywire::Nonce nonceFor(const sockaddr_in& from, const relaywire::AllocationId& id,
                            std::int64_t window) const;
  void send(const sockaddr_in& to, const relaywire::Datagram& datagram);
  /// Sends a peer's Data on and counts it for the meter.
  void forward(const sockaddr_in& to, const relaywire::Datagram& datagram);

  AllocationStore& store_;
  const ServiceSettings& settings_;
  Bytes nonceSecret_;
  int threadCount_;
  std::vector<int> sockets_;
  int wakeFd_ = -1;  // written by stop(): every thread's wait ends at once, not at its timeout
  std::uint16_t port_ = 0;
  std::atomic<bool> running_{false};
  std::vector<std::thread> threads_;
  /// Everything below is the threads' shared state, under this lock.
  std::mutex mutex_;
  std::vector<Outgoing> outbox_;  // what handling produced, sent once the lock is let go
  std::unordered_map<std::string, LiveAllocation> live_;
  std::unordered_map<std::uint64_t, Binding> bindings_;
  std::unordered_map<std::uint32_t, TokenBucket> bindRates_;  // by IPv4 address
  std::int64_t lastExtendMs_ = 0;
  RelayMeter meter_;
};

}  // namespace openride::services
