#pragma once
// What the three placements share: the SDK set-up that starts each of them,
// the request that carries the player's consent choice, and the layer they
// load from. Without an advertising layer (the services switched off) the
// adverts are off: nothing loads and the game plays on.
#include <string>

#include "core/ads/AdvertLayer.h"

namespace openride::ads {

/// Asks the layer to initialise; `logWhenReady` writes the placements' "ADS INITIALIZED!!!!!" line on completion.
void setUpAdverts(bool logWhenReady);

/// A request with the player's choice: "npa" = 1 (declined) asks for non-personalised adverts.
/// A player who never answered counts as declined.
AdvertRequest consentedRequest();

/// The installed layer, or null after writing why nothing is loaded for `what` ("the interstitial").
AdvertLayer* layerFor(const char* what);

/// The ad unit identifier setting `key`, or `fallback` (the house adverts' default units).
std::string adUnitSetting(const char* key, const char* fallback);

}  // namespace openride::ads
