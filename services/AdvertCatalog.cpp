/*
 * Turns creatives.json into three in-memory maps and throws at the first bad entry, so a caller
 * gets a whole catalog or none. Creatives are read first, each bringing in its picture; units
 * follow, because their lists are resolved against the creatives already stored. The lookups at
 * the end hand out pointers into those maps, or nullptr for an unknown name.
 */
#include "services/AdvertCatalog.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace openride::services {
namespace {

using Json = nlohmann::json;

// 512 KiB: a full-screen picture of ours is a few kilobytes; more is a mistake in the folder.
constexpr std::size_t kLargestPicture = 512 * 1024;
constexpr int kLongestAdvertSeconds = 120;

// Being noreturn, it lets callers use an iterator or value straight after the check that guards
// it.
[[noreturn]] void wrong(const std::string& file, const std::string& where, const std::string& what) {
  throw std::runtime_error(file + ": " + where + ": " + what);
}

// Binary mode keeps PNG bytes unchanged. The size is measured after reading: exactly `limit` bytes
// pass, one more throws.
std::string readFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream out;
  out << in.rdbuf();
  std::string bytes = out.str();
  if (bytes.size() > limit) throw std::runtime_error(path + ": larger than " + std::to_string(limit) + " bytes");
  return bytes;
}

// `find` gives end() on a JSON value that is not an object, so a unit written as a number or a
// list is refused here, before `u.value` is reached.
std::string text(const Json& object, const char* name, const std::string& file, const std::string& where) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) wrong(file, where, std::string("field `") + name + "` expects a text");
  return it->get<std::string>();
}

bool isKind(const std::string& kind) { return kind == "banner" || kind == "interstitial" || kind == "rewarded"; }

AdvertCreative readCreative(const Json& j, const std::string& file, const std::string& where) {
  static const std::regex kId("[a-z0-9][a-z0-9-]{0,63}");
  // No slash can match, and no dot but the one before `png`, so joining the name to the folder
  // cannot lead out of it: `../x.png` is refused, `bus-1.png` passes.
  static const std::regex kPicture("[a-z0-9][a-z0-9-]{0,63}\\.png");
  static const std::regex kAddress("https?://[^\\s\"<>]+");
  if (!j.is_object()) wrong(file, where, "expects an object");
  AdvertCreative c;
  c.id = text(j, "id", file, where);
  if (!std::regex_match(c.id, kId)) wrong(file, where, "`id` must be lower-case letters, digits and dashes");
  c.kind = text(j, "kind", file, where);
  if (!isKind(c.kind)) wrong(file, where, "`kind` must be \"banner\", \"interstitial\" or \"rewarded\"");
  c.title = text(j, "title", file, where);
  c.picture = text(j, "picture", file, where);
  if (!std::regex_match(c.picture, kPicture)) wrong(file, where, "`picture` must be a .png file name in the folder");
  c.target = text(j, "target", file, where);
  if (!std::regex_match(c.target, kAddress)) wrong(file, where, "`target` must be an http or https address");
  // A missing number becomes 0, which passes the range check; 120 is the largest length accepted.
  c.seconds = j.value("seconds", 0);
  if (c.seconds < 0 || c.seconds > kLongestAdvertSeconds)
    wrong(file, where, "`seconds` must be between 0 and " + std::to_string(kLongestAdvertSeconds));
  c.valueMicros = j.value("valueMicros", std::int64_t{0});
  if (c.valueMicros < 0) wrong(file, where, "`valueMicros` must not be negative");
  return c;
}

}  // namespace

AdvertCatalog AdvertCatalog::load(const std::string& folder) {
  const std::string file = folder + "/creatives.json";
  // The final `false` makes bad syntax yield a discarded value instead of a parse exception, so
  // broken JSON and a top-level list end in the same message.
  Json root = Json::parse(readFile(file, 1024 * 1024), nullptr, false);
  if (root.is_discarded() || !root.is_object()) throw std::runtime_error(file + ": not a JSON object");
  AdvertCatalog catalog;
  const Json& creatives = root.value("creatives", Json::array());
  if (!creatives.is_array()) wrong(file, "creatives", "expects a list");
  for (std::size_t i = 0; i < creatives.size(); ++i) {
    const std::string where = "creatives[" + std::to_string(i) + "]";
    AdvertCreative c = readCreative(creatives[i], file, where);
    if (catalog.creatives_.count(c.id)) wrong(file, where, "id `" + c.id + "` appears twice");
    // Creatives may share a picture; its file is read for the first of them only.
    if (!catalog.pictures_.count(c.picture))
      catalog.pictures_[c.picture] = readFile(folder + "/" + c.picture, kLargestPicture);
    // `std::move` is only a cast, so `c.id` is still intact when it serves as the key.
    catalog.creatives_[c.id] = std::move(c);
  }
  // The named reference keeps the temporary from `value` alive through the loop; `items()` only
  // refers to it.
  const Json& units = root.value("units", Json::object());
  if (!units.is_object()) wrong(file, "units", "expects an object of unit ids");
  for (const auto& [id, u] : units.items()) {
    const std::string where = "units." + id;
    if (id.empty() || id.size() > 128) wrong(file, where, "a unit id is 1 to 128 characters");
    AdvertUnit unit;
    unit.kind = text(u, "kind", file, where);
    if (!isKind(unit.kind)) wrong(file, where, "`kind` must be \"banner\", \"interstitial\" or \"rewarded\"");
    const Json& list = u.value("creatives", Json::array());
    if (!list.is_array()) wrong(file, where, "`creatives` expects a list of ids");
    for (const Json& c : list) {
      if (!c.is_string()) wrong(file, where, "`creatives` expects a list of ids");
      auto found = catalog.creatives_.find(c.get<std::string>());
      if (found == catalog.creatives_.end()) wrong(file, where, "no creative `" + c.get<std::string>() + "`");
      // A banner listed under a rewarded unit stops the load, so a unit's creatives share its
      // kind.
      if (found->second.kind != unit.kind)
        wrong(file, where, "creative `" + found->first + "` is a " + found->second.kind + ", not a " + unit.kind);
      unit.creatives.push_back(found->first);
    }
    catalog.units_[id] = std::move(unit);
  }
  return catalog;
}

// The pointer leads into the map, so it must not outlive this catalog.
const AdvertUnit* AdvertCatalog::unit(const std::string& id) const {
  auto it = units_.find(id);
  return it == units_.end() ? nullptr : &it->second;
}

const AdvertCreative* AdvertCatalog::creative(const std::string& id) const {
  auto it = creatives_.find(id);
  return it == creatives_.end() ? nullptr : &it->second;
}

const std::string* AdvertCatalog::picture(const std::string& name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : &it->second;
}

}  // namespace openride::services
