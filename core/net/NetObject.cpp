/*
 * Holds one object's spawn state: its id, owner and numbered components. Requests to spawn,
 * despawn or change owner are first checked here, then passed to the manager, whose session
 * decides whether this peer may do them. The state itself is written through assignSpawn, setOwner
 * and clearSpawn.
 */
#include "core/net/NetObject.h"

#include "core/log/Log.h"
#include "core/net/NetComponent.h"
#include "core/net/NetManager.h"

namespace openride::net {

NetManager* NetObject::manager() const {
  if (NetManager* m = manager_.get()) return m;
  return NetManager::find();
}

// Ids are compared only for a spawned object in a running session; in every other case the answer
// is true.
bool NetObject::isOwner() const {
  if (!spawned_) return true;
  NetManager* m = manager();
  return !m || !m->isRunning() || m->localClientId() == ownerClientId_;
}

bool NetObject::isHost() const {
  NetManager* m = manager();
  return !m || !m->isRunning() || m->isHost();
}

bool NetObject::spawnAs(std::uint64_t owner, bool playerObject, bool destroyWithScene) {
  NetManager* m = manager();
  if (!m || !m->isRunning()) {
    log::error("cannot spawn ", name(), ": no network session is running");
    return false;
  }
  return m->spawnObject(*this, owner, playerObject, destroyWithScene);
}

// The 0 never becomes an owner: with no manager, spawnAs refuses.
bool NetObject::spawn(bool destroyWithScene) {
  NetManager* m = manager();
  return spawnAs(m ? m->localClientId() : 0, false, destroyWithScene);
}

bool NetObject::spawnWithOwnership(std::uint64_t clientId, bool destroyWithScene) {
  return spawnAs(clientId, false, destroyWithScene);
}

bool NetObject::spawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene) {
  return spawnAs(clientId, true, destroyWithScene);
}

bool NetObject::despawn(bool destroyObject) {
  NetManager* m = manager();
  if (!spawned_ || !m) {
    log::error("cannot despawn ", name(), ": it is not spawned");
    return false;
  }
  return m->despawnObject(*this, destroyObject);
}

bool NetObject::changeOwnership(std::uint64_t clientId) {
  NetManager* m = manager();
  if (!spawned_ || !m) {
    log::error("cannot change the owner of ", name(), ": it is not spawned");
    return false;
  }
  return m->changeOwnership(*this, clientId);
}

void NetObject::assignSpawn(NetManager& m, std::uint64_t id, std::uint64_t owner, bool player, bool dws) {
  manager_ = &m;
  objectId_ = id;
  ownerClientId_ = owner;
  playerObject_ = player;
  destroyWithScene_ = dws;
  spawned_ = true;
}

// Leaves the owner and the numbered components as they were, so check isSpawned before relying on
// them.
void NetObject::clearSpawn() {
  spawned_ = false;
  objectId_ = 0;
  playerObject_ = false;
}

// A component's place in this list is its number, so rebuilding it after a component was removed
// would shift the later ones.
void NetObject::numberComponents() {
  components_.clear();
  for (NetComponent* c : object().componentsInSubtree<NetComponent>(true)) components_.emplace_back(c);
}

// The manager is told before clearSpawn, while the id is still set. An object already cleared
// returns at once and is not reported.
void NetObject::onDestroy() {
  if (!spawned_) return;
  if (NetManager* m = manager_.get()) m->objectDestroyed(*this);
  clearSpawn();
}

}  // namespace openride::net
