#include "game/multiplayer/PlayerSpawner.h"

#include <random>

#include "core/log/Log.h"
#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"
#include "core/net/NetObject.h"
#include "core/prefs/CheckedRead.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"

namespace openride::multiplayer {

std::vector<Ref<SceneObject>> PlayerSpawner::spawners;

namespace {
std::mt19937& randomSource() {
  static std::mt19937 source{std::random_device{}()};
  return source;
}
}  // namespace

int PlayerSpawner::drawSpawnIndex(int spawnPointCount) {
  // The upper end is excluded, so the last point of the list is never drawn.
  const int upper = spawnPointCount - 1;
  if (upper <= 0) return 0;
  return std::uniform_int_distribution<int>(0, upper - 1)(randomSource());
}

void PlayerSpawner::onCreate() {
  defineServerRequest(kSpawnPlayerServerRpc, [this](net::ByteReader& in, const net::ServerRequestContext& context) {
    const std::uint64_t playerId = in.readVarUInt();
    const auto motoID = static_cast<int>(in.readVarInt());
    const auto spawner = static_cast<int>(in.readVarInt());
    if (!in.ok()) return;
    SpawnPlayerServerRpc(playerId, motoID, spawner, context.senderClientId);
  });
}

void PlayerSpawner::onStart() {
  // A stored bike the list does not have (a damaged or older store) rides the first one
  // rather than asking the host for a bike it refuses to make.
  idbike = prefs::readIndex("IdBike", static_cast<int>(bikeTemplates.size()));
  spawners.clear();
  for (SceneObject* o : object().scene().engine().findAllWithTag("Spawner")) spawners.emplace_back(o);
  const int count = static_cast<int>(spawners.size());
  log::debug(" isOW -> ", isOwner() ? "True" : "False", " - ", ownerClientId(), " -  ", idbike, " - ",
             drawSpawnIndex(count));
  if (!isOwner()) return;
  net::ByteWriter parameters;
  parameters.writeVarUInt(ownerClientId());
  parameters.writeVarInt(idbike);
  parameters.writeVarInt(drawSpawnIndex(count));
  sendServerRequest(kSpawnPlayerServerRpc, parameters);
}

void PlayerSpawner::SpawnPlayerServerRpc(std::uint64_t playerId, int motoID, int spawner,
                                         std::uint64_t senderClientId) {
  // A player spawns only for itself, only a bike that exists, only on a spawn point that exists.
  if (playerId != senderClientId) return;
  if (motoID < 0 || motoID >= static_cast<int>(bikeTemplates.size())) return;
  if (spawner < 0 || spawner >= static_cast<int>(spawners.size()) || !spawners[spawner]) return;
  const Transform& at = spawners[spawner]->transform();
  log::debug("server ", bikeTemplates[motoID].name, " - ", at.position(), " - ", at.rotation());
  Result<SceneObject*> bike = instantiate(bikeTemplates[motoID], at.position() + Vec3{0, spawnLift, 0}, at.rotation());
  if (!bike) {
    log::error(bike.message());
    return;
  }
  net::NetObject* networked = bike.value()->component<net::NetObject>();
  if (!networked) {
    log::error("bike template ", bikeTemplates[motoID].name, " has no NetObject");
    object().scene().engine().destroy(*bike.value());
    return;
  }
  networked->spawnAsPlayerObject(playerId, false);
}

}  // namespace openride::multiplayer
