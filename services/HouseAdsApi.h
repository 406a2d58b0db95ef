#pragma once
// The house adverts over HTTP, under /v1/ads:
//   POST /v1/ads/request   {"unit", "npa"}              -> {"fill": false} or {"fill": true, "creative": {...}}
//   POST /v1/ads/events    {"unit", "creative", "event"} -> 204; event is "impression", "click" or "reward"
//   GET  /v1/ads/pictures/NAME.png                       -> the creative's picture
//   GET  /v1/ads/stats     (Authorization: Bearer OPERATOR_KEY)
//        -> {"units": {UNIT: {"requests", "fills", "impressions", "clicks", "rewards"}}}
// A request with "npa": 1 (the player declined personalised adverts) is
// served from the unit's plain rotation: its bearer token, if any, is not
// even read, so nothing about that player is picked by or written down. With
// "npa": 0 and a token, the player is shown the unit's next creative after
// the one they saw last. Requests and reports are limited per address (429
// past the limit), so a script cannot run the counts up.
#include <map>
#include <mutex>
#include <string>

#include "services/AdvertCatalog.h"
#include "services/HttpApi.h"
#include "services/RateLimiter.h"

namespace openride::services {

class AdvertStore;
class AuthService;
class OperatorAccess;

class HouseAdsApi {
 public:
  /// `operatorAccess` may be null: the stats then refuse every caller.
  HouseAdsApi(AdvertCatalog catalog, AdvertStore& store, AuthService& auth, OperatorAccess* operatorAccess)
      : catalog_(std::move(catalog)), store_(store), auth_(auth), operatorAccess_(operatorAccess) {}

  /// Requests and reports one address may make in a minute: a room of players
  /// behind one router, each with a banner refreshing and a few full-screen
  /// adverts, stays far below it.
  static constexpr int kCallsPerAddressPerMinute = 300;

  /// Counts the per-address limit across a fleet's instances.
  void shareRates(SharedRates& rates) { callsByAddress_.share(rates, "ads-address"); }

  /// Paths under /v1/ads.
  static bool owns(const std::string& path);
  /// Never throws.
  HttpReply handle(const HttpRequest& request) const;

 private:
  using Json = nlohmann::json;
  HttpReply route(const HttpRequest& request) const;
  Json fill(const HttpRequest& request) const;
  void count(const HttpRequest& request) const;
  Json stats(const HttpRequest& request) const;
  /// Position in the unit's rotation for this request.
  std::size_t pick(const std::string& unitId, const AdvertUnit& unit, const std::string& player) const;

  AdvertCatalog catalog_;
  AdvertStore& store_;
  AuthService& auth_;
  OperatorAccess* operatorAccess_;
  mutable std::mutex rotationMutex_;
  mutable std::map<std::string, std::size_t> rotation_;  // next plain pick, per unit
  mutable RateLimiter callsByAddress_{kCallsPerAddressPerMinute, 60};
};

}  // namespace openride::services
