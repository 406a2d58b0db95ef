#pragma once
// The house adverts on offer, read once from a content folder of their own:
// `creatives.json` lists the creatives (a title, a picture in the folder, a
// target address, a kind and a length) and, per ad unit, which creatives it
// may show. Pictures are read into memory at load, so a request can only ever
// name a picture of the list, never a path.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace openride::services {

struct AdvertCreative {
  std::string id;
  /// "banner", "interstitial" or "rewarded".
  std::string kind;
  std::string title;
  /// File name of its PNG in the folder; served at /v1/ads/pictures/NAME.
  std::string picture;
  /// Where a click takes the player (http or https).
  std::string target;
  /// Seconds a full-screen advert runs before it may be closed (rewarded: before the reward).
  int seconds = 0;
  /// What one impression is worth to the house, in millionths of the currency unit.
  std::int64_t valueMicros = 0;
};

struct AdvertUnit {
  std::string kind;
  /// Creative ids in the order they rotate; empty means the unit never fills.
  std::vector<std::string> creatives;
};

class AdvertCatalog {
 public:
  /// An empty catalog: every unit is unknown.
  AdvertCatalog() = default;
  /// Reads `folder`/creatives.json and its pictures; throws std::runtime_error naming
  /// the file and field that is wrong.
  static AdvertCatalog load(const std::string& folder);

  const AdvertUnit* unit(const std::string& id) const;
  const AdvertCreative* creative(const std::string& id) const;
  /// The PNG bytes of a picture the catalog lists.
  const std::string* picture(const std::string& name) const;

 private:
  std::map<std::string, AdvertCreative> creatives_;
  std::map<std::string, AdvertUnit> units_;
  std::map<std::string, std::string> pictures_;
};

}  // namespace openride::services
