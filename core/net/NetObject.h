#pragma once
// Marks a scene object as replicated: the host gives it an object id and an
// owner and every peer gets a copy made from the same registered template.
// Its NetComponents (on it and its children, depth first) are numbered when
// it is spawned, so a component removed later on one copy keeps the others'
// numbers.
#include <cstdint>
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::net {

class NetComponent;
class NetManager;

class NetObject : public Component {
 public:
  OPENRIDE_COMPONENT(NetObject)

  /// Name of the registered template this object is a copy of; every peer
  /// builds its copy from it. NetManager::instantiate sets it.
  std::string templateName;

  template <class F> void describe(F& f) { f("templateName", templateName); }

  std::uint64_t objectId() const { return objectId_; }
  std::uint64_t ownerClientId() const { return ownerClientId_; }
  bool isSpawned() const { return spawned_; }
  bool isPlayerObject() const { return playerObject_; }
  bool destroyWithScene() const { return destroyWithScene_; }
  /// Owned by this peer; an object outside a session is owned locally.
  bool isOwner() const;
  bool isHost() const;

  /// Host only: replicates the object, owned by the host.
  bool spawn(bool destroyWithScene = true);
  bool spawnWithOwnership(std::uint64_t clientId, bool destroyWithScene = true);
  /// Host only: the object becomes `clientId`'s player object, owned by it.
  bool spawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene = true);
  /// Host only: removes the object from every peer (and destroys it here too).
  bool despawn(bool destroyObject = true);
  /// Host only: hands the object to another client.
  bool changeOwnership(std::uint64_t clientId);

  void onDestroy() override;

  // Used by the NetManager.
  NetManager* manager() const;
  void assignSpawn(NetManager& manager, std::uint64_t objectId, std::uint64_t owner, bool playerObject,
                   bool destroyWithScene);
  void setOwner(std::uint64_t owner) { ownerClientId_ = owner; }
  void clearSpawn();
  /// The numbered components; a removed one is an absent Ref.
  const std::vector<Ref<NetComponent>>& netComponents() const { return components_; }
  void numberComponents();

 private:
  bool spawnAs(std::uint64_t owner, bool playerObject, bool destroyWithScene);

  Ref<NetManager> manager_;
  std::uint64_t objectId_ = 0;
  std::uint64_t ownerClientId_ = 0;
  bool spawned_ = false;
  bool playerObject_ = false;
  bool destroyWithScene_ = true;
  std::vector<Ref<NetComponent>> components_;
};

}  // namespace openride::net
