#pragma once
// The objects of one network session: the host's spawned objects or a
// client's copies of them, by object id (so a late joiner gets them oldest
// first), and each client's player object.
#include <cstdint>
#include <map>
#include <vector>

#include "core/scene/Handle.h"

namespace openride {
class Engine;
}

namespace openride::net {

class NetObject;

class SpawnedObjects {
 public:
  NetObject* find(std::uint64_t objectId) const;
  bool contains(std::uint64_t objectId) const { return objects_.count(objectId) != 0; }
  NetObject* playerObject(std::uint64_t clientId) const;
  /// The live objects, oldest first.
  std::vector<NetObject*> all() const;

  /// Records a spawned object under its id (and as its owner's player object if it is one).
  void add(NetObject& object);
  /// Forgets the object; false when it was not recorded.
  bool remove(NetObject& object);
  /// The session's objects end with it: every one is forgotten, unspawned and
  /// destroyed. Unspawning first keeps their onDestroy from telling peers
  /// that are already gone.
  void endAll(Engine& engine);

 private:
  std::map<std::uint64_t, Ref<NetObject>> objects_;
  std::map<std::uint64_t, Ref<NetObject>> playerObjects_;
};

}  // namespace openride::net
