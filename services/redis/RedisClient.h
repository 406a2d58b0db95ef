#pragma once
// A few connections to one Redis server through hiredis. Commands go as
// argument vectors, so no value is ever parsed as part of a command.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

namespace openride::services::redis {

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A reply reduced to what our commands return.
struct Reply {
  enum class Type { Nil, Integer, Text, Array, Status } type = Type::Nil;
  std::int64_t integer = 0;
  std::string text;
  std::vector<Reply> elements;
};

/// Where a Redis server listens: "redis://HOST:PORT" or "redis:///PATH/TO/SOCKET".
struct RedisAddress {
  std::string host;
  int port = 6379;
  std::string socketPath;
};

/// Empty on a malformed address (a password in it counts as malformed: it
/// would show wherever the address is printed).
std::optional<RedisAddress> parseRedisAddress(const std::string& text);

class RedisClient {
 public:
  /// Connects `connections` times; `password`, when not empty, is sent with AUTH.
  RedisClient(const RedisAddress& address, const std::string& password, int connections);
  ~RedisClient();
  RedisClient(const RedisClient&) = delete;
  RedisClient& operator=(const RedisClient&) = delete;

  /// Runs one command; throws RedisError on an error reply or a lost connection
  /// (which is reconnected for the next command).
  Reply command(const std::vector<std::string>& args);

 private:
  redisContext* connect() const;
  redisContext* take();
  void giveBack(redisContext* context);

  RedisAddress address_;
  std::string password_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<redisContext*> idle_;
};

}  // namespace openride::services::redis
