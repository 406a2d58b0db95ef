/*
 * Keeps rate windows, relays and job turns in Redis under one key prefix, so instances with the
 * same server and prefix share them. A relay is two records: an address key that lapses unless
 * announced again, and a sorted-set member scored by load. Placing takes the lowest score whose
 * address key still exists and adds one to it.
 */
#include "services/redis/RedisFleetState.h"

#include <chrono>
#include <cmath>

#include "services/Secrets.h"
#include "services/ServiceClock.h"

namespace openride::services::redis {
namespace {

// A sliding window as a sorted set of event times: old events are dropped,
// the rest counted, and this step's event added when the step says so.
constexpr const char* kRateScript =
    "redis.call('ZREMRANGEBYSCORE', KEYS[1], '-inf', tonumber(ARGV[1]) - tonumber(ARGV[2]))\n"
    "local under = redis.call('ZCARD', KEYS[1]) < tonumber(ARGV[3])\n"
    "if ARGV[4] == 'record' or (ARGV[4] == 'take' and under) then\n"
    "  redis.call('ZADD', KEYS[1], ARGV[1], ARGV[5])\n"
    "  redis.call('PEXPIRE', KEYS[1], ARGV[2])\n"
    "end\n"
    "if under then return 1 end\n"
    "return 0\n";

// Relays by load; one whose address key has lapsed is gone and is dropped
// from the set on the way.
constexpr const char* kPlaceScript =
    "for _, id in ipairs(redis.call('ZRANGE', KEYS[1], 0, -1)) do\n"
    "  local address = redis.call('GET', ARGV[1] .. id)\n"
    "  if address then\n"
    "    local load = redis.call('ZINCRBY', KEYS[1], 1, id)\n"
    "    return {id, address, load}\n"
    "  end\n"
    "  redis.call('ZREM', KEYS[1], id)\n"
    "end\n"
    "return false\n";

// The script compares ARGV[4] with these words; "check" matches neither branch, so it adds no
// event.
const char* stepName(RateStep step) {
  switch (step) {
    case RateStep::Check: return "check";
    case RateStep::Record: return "record";
    case RateStep::Take: return "take";
  }
  return "check";
}

}  // namespace

RedisFleetState::RedisFleetState(const RedisAddress& address, const std::string& password,
                                 int connections, std::string prefix)
    : client_(address, password, connections), prefix_(std::move(prefix)) {
  client_.command({"PING"});
}

bool RedisFleetState::rate(const std::string& key, int limit, double windowSeconds, RateStep step) {
  // At least 1 ms, because PEXPIRE with 0 would delete the window just written: 0.0004 s rounds to
  // 0 and becomes 1.
  const std::int64_t windowMs = std::max<std::int64_t>(1, std::llround(windowSeconds * 1000));
  // The random id is the set member and the time its score, so two events in one millisecond count
  // as two.
  Reply reply = client_.command({"EVAL", kRateScript, "1", prefix_ + "rate:" + key,
                                 std::to_string(nowMs()), std::to_string(windowMs),
                                 std::to_string(limit), stepName(step), randomHexId(8)});
  return reply.integer == 1;
}

void RedisFleetState::announce(const RelayEntry& relay, int lifetimeMs) {
  client_.command({"SET", prefix_ + "relay:" + relay.id, relay.host + " " + std::to_string(relay.port),
                   "PX", std::to_string(lifetimeMs)});
  // Comes after the address: in the other order, a placement between the two could find no address
  // and drop the relay. The announced load replaces what placements added.
  client_.command({"ZADD", prefix_ + "relays", std::to_string(relay.load), relay.id});
}

void RedisFleetState::withdraw(const std::string& relayId) {
  client_.command({"DEL", prefix_ + "relay:" + relayId});
  client_.command({"ZREM", prefix_ + "relays", relayId});
}

std::optional<RelayEntry> RedisFleetState::placeAllocation() {
  Reply reply = client_.command({"EVAL", kPlaceScript, "1", prefix_ + "relays", prefix_ + "relay:"});
  if (reply.type != Reply::Type::Array || reply.elements.size() != 3) return std::nullopt;
  RelayEntry entry;
  entry.id = reply.elements[0].text;
  const std::string& address = reply.elements[1].text;
  const auto space = address.rfind(' ');
  if (space == std::string::npos) return std::nullopt;
  entry.host = address.substr(0, space);
  entry.port = static_cast<std::uint16_t>(std::stoi(address.substr(space + 1)));
  // ZINCRBY gives the score as text, this allocation included: load 2 comes back as 3.
  entry.load = static_cast<int>(std::stod(reply.elements[2].text));
  return entry;
}

// NX sets the key only when it is absent, which gives a status reply; a nil reply means the turn
// is already held. The key lapses after periodMs.
bool RedisFleetState::takeTurn(const std::string& job, const std::string& instanceId, int periodMs) {
  Reply reply = client_.command(
      {"SET", prefix_ + "turn:" + job, instanceId, "NX", "PX", std::to_string(std::max(1, periodMs))});
  return reply.type == Reply::Type::Status;
}

}  // namespace openride::services::redis
