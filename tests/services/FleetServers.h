#pragma once
// A real PostgreSQL and a real Redis for the tests of a fleet, each started
// from the Debian binaries in a temporary folder, on Unix sockets only, and
// stopped with the test program.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace openride::services::testing {

class PostgresServer {
 public:
  /// One cluster per test program: initdb is the slow part.
  static PostgresServer& shared();

  /// Empty when the server runs; otherwise why not (binaries missing, start failed).
  const std::string& problem() const { return problem_; }
  /// A new, empty database's postgresql:// address (libpq's form, socket in the temp folder).
  std::string freshDatabase();
  ~PostgresServer();

 private:
  PostgresServer();
  bool runAsOwner(const std::vector<std::string>& argv, const std::string& what);

  test::TempFolder folder_{"postgres"};
  std::string problem_;
  bool running_ = false;
  int databases_ = 0;
};

class RedisServer {
 public:
  RedisServer();
  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  const std::string& problem() const { return problem_; }
  /// "redis:///PATH/redis.sock".
  std::string address() const { return "redis://" + socket_; }

 private:
  test::TempFolder folder_{"redis"};
  std::string socket_ = folder_ / "redis.sock";
  std::string problem_;
  pid_t pid_ = -1;
};

/// Why a fleet test cannot run here, or empty: the reason of whichever server failed.
std::string fleetProblem(const PostgresServer& postgres, const RedisServer& redis);

}  // namespace openride::services::testing
