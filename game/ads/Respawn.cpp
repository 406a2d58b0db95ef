/*
 * Respawns the local player's rider on request and shows adverts at set points of the respawn
 * count. onStart looks up the two placements once, while onUpdate refreshes the text and icon and
 * searches for the rider until mac is set. RespawnPlayer then calls the rider's operation by name,
 * and only a successful call is counted.
 */
#include "game/ads/Respawn.h"

#include <string_view>

#include "core/log/Log.h"
#include "core/net/NetComponent.h"
#include "core/scene/Engine.h"

namespace openride::ads {

void Respawn::onCreate() {
  defineOperation("RespawnPlayer", &Respawn::RespawnPlayer);
  defineOperation("zeraRespawn", &Respawn::zeraRespawn);
}

void Respawn::onStart() {
  Engine& engine = Engine::current();
  Rewarded = engine.findFirst<ads::Rewarded>();
  Interstial = engine.findFirst<ads::Interstial>();
}

void Respawn::onUpdate() {
  if (gui::Text* text = respawnCountText.get()) text->setText("Respawn Count: " + std::to_string(respawnCount));
  if (SceneObject* i = icon.get()) i->setActive(respawnCount == kWarningAt);
  if (!mac) findLocalRider();
}

void Respawn::findLocalRider() {
  for (net::NetComponent* c : Engine::current().findAll<net::NetComponent>()) {
    // The string_view compares the characters of the type name, not pointers. isOwner() passes
    // over riders of the same type that this side doesn't own.
    if (std::string_view(c->typeName()) == kRiderControllerType && c->isOwner()) {
      mac = c;
      return;
    }
  }
}

void Respawn::RespawnPlayer() {
  Component* rider = mac.get();
  if (!rider) return;  // no local rider yet: no respawn, no count
  if (!rider->callOperation(kRiderRespawnOperation)) {
    log::warn("Respawn: ", rider->name(), ": ", kRiderControllerType, " has no `", kRiderRespawnOperation, "` operation");
    return;
  }
  // Counting comes before the comparisons, so the respawn that reaches a threshold is the one that
  // triggers its advert.
  ++respawnCount;
  if (respawnCount == kInterstitialAt) {
    if (ads::Interstial* i = Interstial.get()) i->ShowInterstitialAd();
    log::debug("Respawn chamado 4 vezes.");
  }
  if (respawnCount == kRewardedAt) {
    if (ads::Rewarded* r = Rewarded.get()) {
      r->ShowRewardedAdVoid();
      r->LoadRewardedAd();
    }
    // Starts the cycle over even when no rewarded placement was found, so the next respawn counts
    // as 1.
    respawnCount = 0;
    log::debug("Respawn chamado 8 vezes.");
  }
}

}  // namespace openride::ads
