#include "game/rider/RagdollOutfit.h"

#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "core/scene/Transform.h"

namespace openride::rider {

namespace {

/// One outfit variant of several, or the delivery backpack.
bool isOutfitVariant(std::string_view name) {
  if (name == "DeliveryBackpack") return true;
  for (std::string_view kind : {"Helmet", "Backpack", "Trousers"}) {
    if (!name.starts_with(kind) || name.size() == kind.size()) continue;
    std::string_view rest = name.substr(kind.size());
    bool digits = true;
    for (char ch : rest) digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    if (digits) return true;
  }
  return false;
}

using Key = std::pair<std::string, std::string>;  // the bone's name, the variant's name

Key keyOf(const Transform& t) {
  return {t.parent() ? t.parent()->object().name() : std::string(), t.object().name()};
}

void collectShown(const Transform& t, std::map<Key, bool>& shown) {
  if (isOutfitVariant(t.object().name())) shown.emplace(keyOf(t), t.object().isActiveOwn());
  for (const Transform* c : t.children()) collectShown(*c, shown);
}

void showAsCollected(Transform& t, const std::map<Key, bool>& shown) {
  if (isOutfitVariant(t.object().name())) {
    if (auto it = shown.find(keyOf(t)); it != shown.end()) t.object().setActive(it->second);
  }
  for (Transform* c : t.children()) showAsCollected(*c, shown);
}

}  // namespace

void dressLikeRider(const SceneObject& rider, SceneObject& ragdoll) {
  // Only the variants: the groups above them ("Helmet", "Backpack") are
  // hidden on the rider by the crash itself and must show on the ragdoll.
  std::map<Key, bool> shown;
  collectShown(rider.transform(), shown);
  showAsCollected(ragdoll.transform(), shown);
}

}  // namespace openride::rider
