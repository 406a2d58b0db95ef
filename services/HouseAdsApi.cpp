/*
 * Answers the advert endpoints: it chooses a creative for a unit, counts what happened to it,
 * hands out pictures and reports totals to the operator. A request enters at handle(), which
 * passes it to route() and turns whatever is thrown there into an error reply, so the steps below
 * refuse by throwing. Filling and event reports both write small increments to the store, and
 * stats reads the sums back. The plain rotation is the state kept here between requests, guarded
 * by its own mutex.
 */
#include "services/HouseAdsApi.h"

#include <algorithm>

#include "services/AdvertStore.h"
#include "services/ApiError.h"
#include "services/AuthService.h"
#include "services/JsonFields.h"
#include "services/OperatorAccess.h"
#include "services/ServiceClock.h"
#include "services/ServiceLog.h"

namespace openride::services {
namespace {

constexpr ErrorKind kAds = ErrorKind::Adverts;
constexpr std::string_view kPrefix = "/v1/ads";
constexpr std::string_view kPictures = "/v1/ads/pictures/";

HttpReply jsonReply(const nlohmann::json& body) {
  // A null body stands for "done, nothing to say" and becomes 204, as after an event report.
  if (body.is_null()) return {204, "", "application/json", {}};
  return {200, body.dump(), "application/json", {}};
}

// Gives an empty string when the scheme is absent or written differently ("bearer x" does not
// match), and stats() refuses an empty key.
std::string bearer(const std::string& authorization) {
  constexpr std::string_view scheme = "Bearer ";
  return authorization.compare(0, scheme.size(), scheme) == 0 ? authorization.substr(scheme.size()) : "";
}

}  // namespace

bool HouseAdsApi::owns(const std::string& path) {
  // The character after the prefix must be '/' or the end, so "/v1/ads/stats" is owned but
  // "/v1/adsx" is not.
  return path.compare(0, kPrefix.size(), kPrefix) == 0 &&
         (path.size() == kPrefix.size() || path[kPrefix.size()] == '/');
}

HttpReply HouseAdsApi::handle(const HttpRequest& request) const {
  try {
    return route(request);
  } catch (const ApiError& e) {
    return HttpApi::refusal(e.status(), request.path, e.what());
  } catch (const std::exception& e) {
    // The exception's text goes to the log alone; the client gets a fixed message.
    logLine("adverts: internal error on ", request.method, " ", request.path, ": ", e.what());
    return HttpApi::refusal(500, request.path, "internal server error");
  }
}

HttpReply HouseAdsApi::route(const HttpRequest& request) const {
  const std::string& path = request.path;
  const std::string& method = request.method;
  // Both POST endpoints draw on one allowance per address, taken before the body is parsed, so
  // malformed calls use it up too. The GET endpoints never reach take().
  if (method == "POST" && (path == "/v1/ads/request" || path == "/v1/ads/events") &&
      !callsByAddress_.take(request.remoteAddress))
    throw ApiError(429, kAds, "too many advert requests from this address: wait a minute and retry");
  if (method == "POST" && path == "/v1/ads/request") return jsonReply(fill(request));
  if (method == "POST" && path == "/v1/ads/events") {
    count(request);
    return jsonReply(nullptr);
  }
  if (method == "GET" && path == "/v1/ads/stats") return jsonReply(stats(request));
  if (method == "GET" && path.compare(0, kPictures.size(), kPictures) == 0) {
    const std::string* bytes = catalog_.picture(path.substr(kPictures.size()));
    if (!bytes) throw ApiError(404, kAds, "no such advert picture");
    HttpReply reply{200, *bytes, "image/png", {}};
    reply.headers.emplace_back("Cache-Control", "max-age=3600");
    return reply;
  }
  throw ApiError(404, kAds, "no such endpoint");
}

nlohmann::json HouseAdsApi::fill(const HttpRequest& request) const {
  const Json body = parseBody(request.body, kAds);
  const std::string unitId = stringField(body, "unit", kAds);
  // A body without "npa" falls back to 1 and is treated as declined; only an explicit 0 lets the
  // token be read.
  const bool declined = integerField(body, "npa", kAds, 1, 0, 1) == 1;
  const AdvertUnit* unit = catalog_.unit(unitId);
  if (!unit) throw ApiError(404, kAds, "no ad unit `" + unitId.substr(0, 128) + "`: see the adverts folder's creatives.json");
  // Only a player who accepted is identified at all; a declined request's token is never looked at.
  const std::string player = declined || request.authorization.empty() ? "" : auth_.authenticate(request.authorization);
  // Built after the unit lookup and the token check, so a request that throws in either adds no
  // count.
  AdvertCounts counts{unitId, 1, 0, 0, 0, 0};
  if (unit->creatives.empty()) {
    store_.addAdvertCounts(counts);
    return {{"fill", false}};
  }
  const AdvertCreative& c = *catalog_.creative(unit->creatives[pick(unitId, *unit, player)]);
  counts.fills = 1;
  store_.addAdvertCounts(counts);
  // pick() reads this back on the player's next request; without it the same creative would come
  // up again.
  if (!player.empty()) store_.rememberAdvertServed(player, unitId, c.id, nowMs());
  return {{"fill", true},
          {"creative",
           {{"id", c.id}, {"kind", c.kind}, {"title", c.title}, {"picture", std::string(kPictures) + c.picture},
            {"target", c.target}, {"seconds", c.seconds}, {"valueMicros", c.valueMicros}}}};
}

// Needs a unit with at least one creative because of the modulo; fill() returns early for an empty
// one. With three creatives and the last one seen at position 2, the next is (2 + 1) % 3 = 0. A
// player with no remembered creative, or one the unit no longer lists, takes the plain rotation.
std::size_t HouseAdsApi::pick(const std::string& unitId, const AdvertUnit& unit, const std::string& player) const {
  const std::size_t n = unit.creatives.size();
  if (!player.empty()) {
    const std::string last = store_.lastAdvertServed(player, unitId);
    auto seen = std::find(unit.creatives.begin(), unit.creatives.end(), last);
    if (seen != unit.creatives.end()) return (static_cast<std::size_t>(seen - unit.creatives.begin()) + 1) % n;
  }
  // Requests run on several threads, so the read and the increment must happen under one lock. A
  // new unit starts at 0, and with three creatives the picks go 0, 1, 2, 0.
  std::lock_guard lock(rotationMutex_);
  return rotation_[unitId]++ % n;
}

void HouseAdsApi::count(const HttpRequest& request) const {
  const Json body = parseBody(request.body, kAds);
  const std::string unitId = stringField(body, "unit", kAds);
  const std::string creativeId = stringField(body, "creative", kAds);
  const std::string event = stringField(body, "event", kAds);
  const AdvertUnit* unit = catalog_.unit(unitId);
  // Counts only for what the unit really shows, so made-up names add no rows.
  if (!unit || std::find(unit->creatives.begin(), unit->creatives.end(), creativeId) == unit->creatives.end())
    throw ApiError(404, kAds, "unit `" + unitId.substr(0, 128) + "` shows no creative `" + creativeId.substr(0, 64) + "`");
  // Starts from zeros, so a report adds to exactly one counter.
  AdvertCounts counts{unitId, 0, 0, 0, 0, 0};
  if (event == "impression") counts.impressions = 1;
  else if (event == "click") counts.clicks = 1;
  else if (event == "reward" && unit->kind == "rewarded") counts.rewards = 1;
  else badRequest(kAds, "event: must be \"impression\", \"click\" or, on a rewarded unit, \"reward\"");
  store_.addAdvertCounts(counts);
}

nlohmann::json HouseAdsApi::stats(const HttpRequest& request) const {
  const std::string key = bearer(request.authorization);
  // The order matters: the null check comes before the call through the pointer, and an empty key
  // is refused without asking checkKey().
  if (!operatorAccess_ || key.empty() || !operatorAccess_->checkKey(key, request.remoteAddress))
    throw ApiError(401, ErrorKind::Operator, "operator key required: send \"Authorization: Bearer KEY\"");
  // Made an object explicitly, so that with no counts yet the reply holds {} and not null.
  Json units = Json::object();
  for (const AdvertCounts& c : store_.advertCounts())
    units[c.unit] = {{"requests", c.requests}, {"fills", c.fills}, {"impressions", c.impressions},
                     {"clicks", c.clicks}, {"rewards", c.rewards}};
  return {{"units", units}};
}

}  // namespace openride::services
