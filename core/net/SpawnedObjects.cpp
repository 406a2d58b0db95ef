/*
 * Keeps two id-keyed maps of references: one holds every recorded object, the other the player
 * object of each client. Lookups go through Ref::get(), which the code allows to yield null, so an
 * entry can outlast its object and contains() may be true while find() returns null.
 */
#include "core/net/SpawnedObjects.h"

#include "core/net/NetObject.h"
#include "core/scene/Engine.h"

namespace openride::net {

NetObject* SpawnedObjects::find(std::uint64_t objectId) const {
  auto it = objects_.find(objectId);
  return it == objects_.end() ? nullptr : it->second.get();
}

NetObject* SpawnedObjects::playerObject(std::uint64_t clientId) const {
  auto it = playerObjects_.find(clientId);
  return it == playerObjects_.end() ? nullptr : it->second.get();
}

std::vector<NetObject*> SpawnedObjects::all() const {
  std::vector<NetObject*> out;
  for (auto& [id, ref] : objects_) {
    if (NetObject* o = ref.get()) out.push_back(o);
  }
  return out;
}

void SpawnedObjects::add(NetObject& object) {
  objects_[object.objectId()] = &object;
  // A second player object for the same client replaces the first here, though both stay in
  // objects_.
  if (object.isPlayerObject()) playerObjects_[object.ownerClientId()] = &object;
}

bool SpawnedObjects::remove(NetObject& object) {
  if (!objects_.erase(object.objectId())) return false;
  // Matched by identity rather than by ownerClientId(), so the entry is found even if the owner
  // has changed since add().
  for (auto it = playerObjects_.begin(); it != playerObjects_.end();) {
    it = it->second.get() == &object ? playerObjects_.erase(it) : std::next(it);
  }
  return true;
}

void SpawnedObjects::endAll(Engine& engine) {
  // Works on a copy with both maps already empty, so a remove() triggered by destroying an object
  // returns false and cannot disturb this loop.
  std::vector<Ref<NetObject>> objects;
  for (auto& [id, ref] : objects_) objects.push_back(ref);
  objects_.clear();
  playerObjects_.clear();
  for (Ref<NetObject>& ref : objects) {
    if (NetObject* o = ref.get()) {
      o->clearSpawn();
      engine.destroy(o->object());
    }
  }
}

}  // namespace openride::net
