#pragma once
// The crash on a networked bike. The owner's copy decides when the rider is
// thrown off (the nose points almost straight up or down) and writes
// `dislodged`; every copy reacts to its change once a frame on its own: the
// rider becomes a local ragdoll, the bike leaves the rider's control, and the
// owner's camera turns to the ragdoll. Putting `dislodged` back undoes it all
// and gives the rider 5 s of grace.
#include <cstdint>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/physics/RigidBody.h"
#include "core/reflect/TemplateRef.h"
#include "core/scene/Handle.h"
#include "core/time/Routine.h"
#include "game/bike/fisicaBIKES.h"
#include "game/world/ControleEntregador.h"

namespace openride::cameras {
class TrocarCamera;
}

namespace openride::rider {

/// Server request ids, part of the wire.
inline constexpr std::uint32_t kSpawnRagdollServerRpc = 3404818311u;
inline constexpr std::uint32_t kDespawnRagdollServerRpc = 2512075159u;

class CairdaBAKES : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(CairdaBAKES)

  /// The rider sits on the bike; read once by the rider's animation.
  bool onBike = true;
  /// The rider has been thrown off. Only the owner writes it.
  net::Replicated<bool> dislodged{this, false};
  /// The ragdoll rider copied at a crash.
  TemplateRef ragdollTemplate;
  /// Backpack objects worn by the rider; entries may be empty.
  std::vector<Ref<SceneObject>> Mochila;
  /// The ragdoll copy, while the rider is off the bike.
  Ref<SceneObject> instantiatedRagdoll;
  /// `dislodged` as seen at the end of the previous frame.
  bool prevDislodged = false;
  /// Colliders that stand in for the wheels on the owner's riderless bike (optional).
  Ref<SceneObject> inactiveColliders;
  /// The bike controller on the same object.
  Ref<bike::fisicaBIKES> Controladordamoto;
  /// The delivery box and the ordinary bags; the deliveries show and hide them.
  Ref<SceneObject> bagObject;
  Ref<SceneObject> bags;
  /// The bike body on the same object.
  Ref<physics::RigidBody> rb;
  /// Grace (s): while above 0 no crash is detected.
  float safeTime = 0;
  /// The bike's absolute pitch this frame (degrees, 0..90), on every copy.
  float wheelieAngle = 0;
  /// Crash threshold on the pitch (degrees); strictly above it throws the rider off.
  float Queda = 87.9f;
  /// The delivery state on the same object, where the bike has one.
  Ref<world::ControleEntregador> d;

  template <class F>
  void describe(F& f) {
    f("onBike", onBike);
    f("dislodged", dislodged);
    f("ragdollTemplate", ragdollTemplate);
    f("Mochila", Mochila);
    f("inactiveColliders", inactiveColliders);
    f("bagObject", bagObject);
    f("bags", bags);
    f("safeTime", safeTime);
    f("wheelieAngle", wheelieAngle);
    f("Queda", Queda);
  }

  void onCreate() override;
  void onUpdate() override;
  void onDestroy() override;

  /// Switches the controller 0.25 s after it is started.
  Routine ControladordamotoToggle(bool toggle);
  /// 0 parks the bike on its side stand, 1 lifts it off.
  Routine BikeStand(int instruction);
  /// Host: copies the ragdoll at `pos`/`rot` as a replicated object owned by this bike's owner.
  bool SpawnRagdollServerRpc(const Vec3& pos, const Quat& rot, int clientID);
  /// Host: despawns every ragdoll whose joint imitation names `clientID` as owner.
  bool DespawnRagdollServerRpc(int clientID);

 private:
  void crash();
  void remount();
  void spawnRagdollOnHost(const Vec3& pos, const Quat& rot);
  void despawnRagdollsOnHost(std::uint64_t clientId);
  /// The rider's camera switch on the child "Canvas CAMERA", where the bike has one.
  cameras::TrocarCamera* cameraSwitch() const;
  static void followWithCamera1(cameras::TrocarCamera* views, Transform& target);
};

}  // namespace openride::rider
