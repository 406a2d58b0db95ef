/*
 * Gives the placements one way to start the advertising layer, build a request and find the layer.
 * A null layer means adverts are off, so callers of layerFor must test its result before loading.
 */
#include "game/ads/AdvertSetup.h"

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/reflect/Settings.h"
#include "game/ads/Loading.h"

namespace openride::ads {

void setUpAdverts(bool logWhenReady) {
  AdvertLayer* layer = installedAdvertLayer();
  // Returns without a log line; layerFor writes the reason when a placement then tries to load.
  if (!layer) return;
  // Every event of the layer already arrives on the main thread; nothing to switch on first.
  layer->initialise([logWhenReady](const InitialisationStatus& status) {
    if (!status.ready) log::error("adverts: the advertising layer did not initialise: ", status.message);
    else if (logWhenReady) log::debug("ADS INITIALIZED!!!!!");
  });
}

AdvertRequest consentedRequest() {
  AdvertRequest request;
  // Only a stored 0 (accepted) clears the flag: 1 (declined) and the default -1 (no answer) both
  // set it.
  request.nonPersonalised = prefs::Preferences::getInt(Loading::kConsentKey, -1) != 0;
  return request;
}

AdvertLayer* layerFor(const char* what) {
  AdvertLayer* layer = installedAdvertLayer();
  if (!layer) log::info("adverts are off (no advertising layer): ", what, " is not loaded");
  return layer;
}

std::string adUnitSetting(const char* key, const char* fallback) { return Settings::get(key, fallback); }

}  // namespace openride::ads
