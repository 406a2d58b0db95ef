#pragma once
// Registers the advert and consent component types for scene files and templates.

namespace openride {

void registerAdsComponents();

}  // namespace openride
