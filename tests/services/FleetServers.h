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

  /// Why the server cannot run here (binaries missing), or empty.
  const std::string& missing() const { return missing_; }
  /// Why it did not start although it could, or empty.
  const std::string& failure() const { return failure_; }
  /// A new, empty database's postgresql:// address (libpq's form, socket in the temp folder).
  std::string freshDatabase();
  ~PostgresServer();

 private:
  PostgresServer();
  bool runAsOwner(const std::vector<std::string>& argv, const std::string& what);

  test::TempFolder folder_{"postgres"};
  std::string missing_;
  std::string failure_;
  bool running_ = false;
  int databases_ = 0;
};

class RedisServer {
 public:
  RedisServer();
  ~RedisServer();
  RedisServer(const RedisServer&) = delete;
  RedisServer& operator=(const RedisServer&) = delete;

  const std::string& missing() const { return missing_; }
  const std::string& failure() const { return failure_; }
  /// "redis:///PATH/redis.sock".
  std::string address() const { return "redis://" + socket_; }

 private:
  test::TempFolder folder_{"redis"};
  std::string socket_ = folder_ / "redis.sock";
  std::string missing_;
  std::string failure_;
  pid_t pid_ = -1;
};

/// Why the servers of a fleet are not there to test with: `missing` is a
/// reason to skip, `failure` one to fail.
struct FleetAbsence {
  std::string missing;
  std::string failure;
};
FleetAbsence fleetAbsence(const PostgresServer& postgres, const RedisServer& redis);

}  // namespace openride::services::testing
