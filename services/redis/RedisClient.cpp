/*
 * Sends commands to Redis over a fixed number of hiredis connections shared between threads. A
 * command borrows an idle connection, waits if there is none, and gives it back whether it
 * succeeds or throws. The idle list is guarded by the mutex, and a condition variable wakes a
 * waiting thread. A connection that broke stays in the pool and is replaced by the next command
 * that draws it. Failures reach the caller as RedisError.
 */
#include "services/redis/RedisClient.h"

#include <hiredis/hiredis.h>

#include <cstdlib>

namespace openride::services::redis {
namespace {

// Copies a reply, nested arrays included, so that the hiredis one can be freed. Text is taken by
// length and may hold zero bytes. Other types, nil among them, leave the Reply as constructed.
Reply convert(const redisReply* reply) {
  Reply out;
  switch (reply->type) {
    case REDIS_REPLY_INTEGER:
      out.type = Reply::Type::Integer;
      out.integer = reply->integer;
      break;
    case REDIS_REPLY_STRING:
      out.type = Reply::Type::Text;
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_STATUS:
      out.type = Reply::Type::Status;
      out.text.assign(reply->str, reply->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.type = Reply::Type::Array;
      for (std::size_t i = 0; i < reply->elements; ++i) out.elements.push_back(convert(reply->element[i]));
      break;
    default: break;
  }
  return out;
}

// Passes each argument with its length, so spaces and zero bytes arrive unchanged. `args` must
// name a command and may not be empty.
Reply run(redisContext* context, const std::vector<std::string>& args) {
  std::vector<const char*> pointers;
  std::vector<std::size_t> lengths;
  for (const std::string& a : args) {
    pointers.push_back(a.data());
    lengths.push_back(a.size());
  }
  auto* reply = static_cast<redisReply*>(
      redisCommandArgv(context, static_cast<int>(args.size()), pointers.data(), lengths.data()));
  // No reply means the connection failed; hiredis marks the context, and command() looks for that
  // mark on its next use. An error reply, handled below, leaves the connection usable.
  if (!reply) throw RedisError(std::string("redis: ") + (context->errstr[0] ? context->errstr : "no reply"));
  if (reply->type == REDIS_REPLY_ERROR) {
    std::string message(reply->str, reply->len);
    freeReplyObject(reply);
    throw RedisError("redis " + args.front() + ": " + message);
  }
  Reply out = convert(reply);
  freeReplyObject(reply);
  return out;
}

}  // namespace

std::optional<RedisAddress> parseRedisAddress(const std::string& text) {
  const std::string scheme = "redis://";
  if (text.rfind(scheme, 0) != 0) return std::nullopt;
  const std::string rest = text.substr(scheme.size());
  RedisAddress out;
  if (rest.empty() || rest.find('@') != std::string::npos) return std::nullopt;
  if (rest.front() == '/') {
    out.socketPath = rest;
    return out;
  }
  const auto colon = rest.rfind(':');
  out.host = rest.substr(0, colon);
  if (out.host.empty()) return std::nullopt;
  if (colon != std::string::npos) {
    char* end = nullptr;
    // The whole rest must be a number in range: 6380x is refused for its tail, and an empty port
    // reads as 0 and is refused too.
    const long port = std::strtol(rest.c_str() + colon + 1, &end, 10);
    if (*end != '\0' || port < 1 || port > 65535) return std::nullopt;
    out.port = static_cast<int>(port);
  }
  return out;
}

RedisClient::RedisClient(const RedisAddress& address, const std::string& password, int connections)
    : address_(address), password_(password) {
  for (int i = 0; i < connections; ++i) idle_.push_back(connect());
}

// Frees idle connections only, so no command may still be running.
RedisClient::~RedisClient() {
  for (redisContext* context : idle_) redisFree(context);
}

redisContext* RedisClient::connect() const {
  // Two seconds, for connecting and then for each read or write on the connection.
  const timeval timeout{2, 0};
  redisContext* context = address_.socketPath.empty()
                              ? redisConnectWithTimeout(address_.host.c_str(), address_.port, timeout)
                              : redisConnectUnixWithTimeout(address_.socketPath.c_str(), timeout);
  if (!context || context->err) {
    std::string message = context ? context->errstr : "out of memory";
    redisFree(context);
    throw RedisError("cannot connect to Redis: " + message);
  }
  redisSetTimeout(context, timeout);
  if (!password_.empty()) {
    try {
      run(context, {"AUTH", password_});
    } catch (const RedisError&) {
      // The context is not in the pool yet, so nothing else would free it.
      redisFree(context);
      throw RedisError("Redis refused the cache password");
    }
  }
  return context;
}

// Waits without a limit, so every take() needs its giveBack().
redisContext* RedisClient::take() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [this] { return !idle_.empty(); });
  redisContext* context = idle_.back();
  idle_.pop_back();
  return context;
}

void RedisClient::giveBack(redisContext* context) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(context);
  }
  freed_.notify_one();
}

Reply RedisClient::command(const std::vector<std::string>& args) {
  redisContext* context = take();
  if (context->err) {
    // Lost earlier: one fresh connection per command until Redis is back.
    try {
      redisContext* fresh = connect();
      redisFree(context);
      context = fresh;
    } catch (...) {
      // The broken context goes back so that the pool keeps its size; the next command to draw it
      // tries to reconnect again.
      giveBack(context);
      throw;
    }
  }
  try {
    Reply reply = run(context, args);
    giveBack(context);
    return reply;
  } catch (...) {
    // A failed command is not sent again here; the caller decides what to do.
    giveBack(context);
    throw;
  }
}

}  // namespace openride::services::redis
