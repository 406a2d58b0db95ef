#pragma once
// The openride-services binary as an operator runs it (its request log on,
// written to a file), with one signed-in HTTP client and the figures the
// benchmarks report.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/services/ServerProcess.h"

namespace openride::bench {

using Json = nlohmann::json;

/// Latencies of one kind of call, in microseconds.
struct Latencies {
  std::vector<double> samples;
  void add(double us) { samples.push_back(us); }
  /// `fraction` 0.5 is the median, 0.99 the 99th percentile.
  double at(double fraction) {
    if (samples.empty()) return 0;
    const std::size_t index = std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()));
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
  }
};

inline double microsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

/// Limits a load from one address would hit; the bench is one address.
inline std::vector<std::string> benchLimits() {
  return {"--lobby-timeout", "3600", "--relay-timeout", "3600", "--lobbies-per-player", "1000000",
          "--lobbies-per-address", "1000000", "--sign-ins-per-address", "1000000",
          "--connections-per-address", "100000", "--relay-datagrams-per-second", "10000000"};
}

struct ShippedServer {
  services::testing::ServerProcess process;
  std::unique_ptr<httplib::Client> http;
  httplib::Headers auth;

  explicit ShippedServer(std::vector<std::string> extraArgs = {})
      : process([&] {
          std::vector<std::string> args = benchLimits();
          args.insert(args.end(), extraArgs.begin(), extraArgs.end());
          return args;
        }()) {
    if (!process.started()) throw std::runtime_error("openride-services did not start:\n" + process.log());
    http = std::make_unique<httplib::Client>("127.0.0.1", process.httpPort());
    http->set_keep_alive(true);
    http->set_tcp_nodelay(true);
    auto reply = http->Post("/v1/auth/anonymous", "{}", "application/json");
    if (!reply) throw std::runtime_error("sign-in failed");
    auth = {{"Authorization", "Bearer " + Json::parse(reply->body)["token"].get<std::string>()}};
  }
  Json post(const std::string& path, const Json& body) {
    auto reply = http->Post(path.c_str(), auth, body.dump(), "application/json");
    return reply ? Json::parse(reply->body, nullptr, false) : Json();
  }
};

}  // namespace openride::bench
