#pragma once
// The crash on a bike that is not networked: a hard contact throws the rider
// off, the rider is put back 4.3 s later by itself, and the falls are counted.
#include "core/physics/RigidBody.h"
#include "core/reflect/TemplateRef.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/time/Routine.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

class MotoCAIR : public Component {
 public:
  OPENRIDE_COMPONENT(MotoCAIR)

  /// The rider sits on the bike; a change parks the bike or lifts it off its stand.
  bool onBike = true;
  /// The rider has been thrown off.
  bool dislodged = false;
  /// Contact speed (m/s) above which the rider is thrown off.
  float impactThreshold = 0;
  /// The ragdoll rider copied at a crash: a scene object that stands where the copy appears.
  Ref<SceneObject> ragdollTemplate;
  /// The current ragdoll copy.
  Ref<SceneObject> instantiatedRagdoll;
  bool prevOnBike = false;
  bool prevDislodged = false;
  /// Colliders that stand in for the wheels while the rider is off (optional).
  Ref<SceneObject> inactiveColliders;
  Ref<bike::fisicaBIKES> motoController;
  Ref<physics::RigidBody> rb;
  /// Hidden by a crash (with `inactiveColliders`), shown again at the remount.
  Ref<SceneObject> paymotos;
  /// Falls so far.
  int countDead = 0;

  template <class F>
  void describe(F& f) {
    f("onBike", onBike);
    f("dislodged", dislodged);
    f("impactThreshold", impactThreshold);
    f("ragdollTemplate", ragdollTemplate);
    f("inactiveColliders", inactiveColliders);
    f("paymotos", paymotos);
    f("countDead", countDead);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onContactBegin(const Contact& contact) override;
  void onDestroy() override;

  Routine MotocontrollerToggle(bool toggle);
  /// As the networked stand routine, except that lifting off leaves the controller as it is.
  Routine BikeStand(int instruction);
  /// Waits 4.3 s and puts the rider back on the bike.
  Routine ResetPositionPlayerMoto();
  /// Where an advert is loaded after repeated falls; scheduled by name.
  void CarregaADS() {}

 private:
  void crash();
  void remount();
};

}  // namespace openride::rider
