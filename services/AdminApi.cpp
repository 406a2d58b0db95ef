/*
 * Answers an operator's requests about lobbies, sign-ins, relay traffic and adverts with JSON
 * objects, and deletes lobbies by id. A handler checks the parameters it takes, asks a store or
 * the relay meter, and copies the rows into an array. Bad parameters and unknown lobby ids leave
 * as an ApiError carrying the HTTP status.
 */
#include "services/AdminApi.h"

#include <cstdlib>

#include "services/ApiError.h"
#include "services/RelayMeter.h"
#include "services/ServiceClock.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

// The 64-bit type makes products with it 64-bit as well: 597 hours in milliseconds would already
// overflow a 32-bit int.
constexpr std::int64_t kHourMs = 3600 * 1000;

// A missing parameter gives the fallback without a range check; one that is present must be a
// whole number within the bounds.
std::int64_t wholeParameter(const AdminApi::Query& query, const char* name, std::int64_t fallback,
                            std::int64_t lowest, std::int64_t highest) {
  auto it = query.find(name);
  if (it == query.end()) return fallback;
  char* end = nullptr;
  const long long value = std::strtoll(it->second.c_str(), &end, 10);
  // "12x" stops at the x, so *end is not zero. An empty text leaves *end at zero and needs its own
  // test. A number too big for strtoll comes back as its limit, which the callers' ranges exclude.
  if (it->second.empty() || *end != '\0' || value < lowest || value > highest)
    throw ApiError(400, ErrorKind::Operator,
                   std::string(name) + ": expects a whole number from " + std::to_string(lowest) +
                       " to " + std::to_string(highest) + ", got \"" + it->second.substr(0, 32) +
                       "\"");
  return value;
}

Json lobbyJson(const OperatorLobby& entry) {
  const Lobby& lobby = entry.lobby;
  Json players = Json::array();
  // joinedMs runs parallel to players by index; a player without an entry there reports 0.
  for (std::size_t i = 0; i < lobby.players.size(); ++i)
    players.push_back({{"id", lobby.players[i]},
                       {"joinedMs", i < entry.joinedMs.size() ? entry.joinedMs[i] : 0}});
  // The game's version is whatever the host put under "version"; null when it put none.
  const std::string version = lobby.dataValue("version");
  return {{"id", lobby.id},
          {"name", lobby.name},
          {"hostId", lobby.hostId},
          {"isPrivate", lobby.isPrivate},
          {"maxPlayers", lobby.maxPlayers},
          {"version", version.empty() ? Json(nullptr) : Json(version)},
          {"createdMs", lobby.createdMs},
          {"lastHeartbeatMs", lobby.lastUpdatedMs},
          {"players", players}};
}

}  // namespace

Json AdminApi::lobbies(const Query& query) {
  // The upper bound also keeps the cast to int lossless.
  const int offset = static_cast<int>(wholeParameter(query, "offset", 0, 0, 1000000));
  const int count = static_cast<int>(wholeParameter(query, "count", kDefaultPage, 1, kLargestPage));
  auto name = query.find("name");
  const std::string nameContains = name == query.end() ? std::string() : name->second;
  if (nameContains.size() > settings_.maxNameBytes)
    throw ApiError(400, ErrorKind::Operator,
                   "name: at most " + std::to_string(settings_.maxNameBytes) + " bytes");
  // The clock is read once, so the reported nowMs and the timeout cut-off passed to the store
  // agree.
  const std::int64_t now = nowMs();
  OperatorLobbyPage page = operatorStore_.operatorLobbies(
      nameContains, offset, count, now - secondsToMs(settings_.lobbyTimeoutSeconds));
  Json lobbies = Json::array();
  for (const OperatorLobby& entry : page.lobbies) lobbies.push_back(lobbyJson(entry));
  // total comes from the store's page, not from the length of the array sent.
  return {{"nowMs", now}, {"offset", offset}, {"count", count}, {"total", page.total},
          {"lobbies", lobbies}};
}

void AdminApi::deleteLobby(const std::string& id) {
  // The id is echoed back, cut to 64 bytes so that a long one cannot swell the message.
  if (!lobbies_.deleteLobby(id))
    throw ApiError(404, ErrorKind::Operator, "lobby not found: " + id.substr(0, 64));
}

Json AdminApi::players(const Query& query) {
  const int hours = static_cast<int>(wholeParameter(query, "hours", kDefaultHours, 1, kMostHours));
  const std::int64_t now = nowMs();
  // Rounds down to a whole minute so the first bucket is not cut short: with now at 7265000 and 1
  // hour, 3665000 becomes 3660000.
  const std::int64_t since = (now - hours * kHourMs) / 60000 * 60000;
  Json minutes = Json::array();
  for (const MinuteCount& minute : operatorStore_.signInsPerMinute(since))
    minutes.push_back({{"minuteMs", minute.minuteMs}, {"count", minute.count}});
  // The hour and day totals count back from now exactly and do not depend on the hours parameter.
  return {{"nowMs", now},
          {"signInsLastHour", operatorStore_.signInsSince(now - kHourMs)},
          {"signInsLastDay", operatorStore_.signInsSince(now - 24 * kHourMs)},
          {"hours", hours},
          {"sinceMs", since},
          {"perMinute", minutes}};
}

Json AdminApi::relays() {
  const std::vector<RelaySecond> seconds = relayMeter_.seconds();
  Json series = Json::array();
  for (const RelaySecond& s : seconds)
    series.push_back({{"secondMs", s.secondMs},
                      {"datagrams", s.datagrams},
                      {"bytes", s.bytes},
                      {"allocations", s.allocations},
                      {"boundPeers", s.boundPeers}});
  // The last entry serves as the current state, so the meter must list seconds oldest first. With
  // none recorded, the relay reports a default RelaySecond.
  const RelaySecond latest = seconds.empty() ? RelaySecond{} : seconds.back();
  // One relay runs inside this server; relays registered from elsewhere join this list.
  Json relay = {{"id", "local"},
                {"address", relayAddress_},
                {"allocations", latest.allocations},
                {"boundPeers", latest.boundPeers},
                {"seconds", series}};
  return {{"nowMs", nowMs()}, {"relays", Json::array({relay})}};
}

Json AdminApi::adverts() {
  // Starting from an explicit array makes an empty result appear as [] where a default Json would
  // be null.
  Json units = Json::array();
  for (const AdvertCounts& c : operatorStore_.advertCounts())
    units.push_back({{"unit", c.unit},
                     {"requests", c.requests},
                     {"fills", c.fills},
                     {"impressions", c.impressions},
                     {"clicks", c.clicks},
                     {"rewards", c.rewards}});
  return {{"units", units}};
}

}  // namespace openride::services
