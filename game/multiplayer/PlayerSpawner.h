#pragma once
// On the networking layer's per-player object. The owner asks the host, by
// one server request, for the bike the player chose in the garage ("IdBike")
// at a random spawn point; the host makes it and hands it to that player as
// the player's object, replicated to every peer.
#include <cstdint>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/reflect/TemplateRef.h"
#include "core/scene/Handle.h"

namespace openride::multiplayer {

inline constexpr std::uint32_t kSpawnPlayerServerRpc = 3411413528u;

class PlayerSpawner : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(PlayerSpawner)

  /// Every object tagged "Spawner", refound by the latest start of any spawner.
  static std::vector<Ref<SceneObject>> spawners;
  /// The networked bike templates, in the garage's bike numbering.
  std::vector<TemplateRef> bikeTemplates;
  /// Height above the spawn point the bike is made at: the templates put the axles at the root.
  float spawnLift = 0;
  int idbike = 0;

  template <class F> void describe(F& f) {
    f("bikeTemplates", bikeTemplates);
    f("spawnLift", spawnLift);
  }

  void onCreate() override;
  void onStart() override;

  /// The host makes `motoID`'s bike at `spawner` for `playerId`, who must be the sender.
  void SpawnPlayerServerRpc(std::uint64_t playerId, int motoID, int spawner, std::uint64_t senderClientId);

  /// The spawn index the owner asks for: 0 up to the count less one, excluded (0 with a single point).
  static int drawSpawnIndex(int spawnPointCount);
};

}  // namespace openride::multiplayer
