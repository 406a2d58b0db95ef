#pragma once
// On the rider object, a child of the bike. The rider's body and helmet go
// while the rider is thrown off and come back on the respawn; the bike's
// forward speed is replicated for the rig on every copy, and the left foot
// goes from the peg to the road as the bike stops.
#include "core/anim/Animator.h"
#include "core/anim/Rig.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "game/bike/fisicaBIKES.h"

namespace openride::rider {

class CairdaBAKES;

class MotoAnimController : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(MotoAnimController)

  // --- found when created ----------------------------------------------------
  Ref<bike::fisicaBIKES> Controladordamoto;
  Ref<anim::Animator> anim;
  Ref<CairdaBAKES> DadosdaMoto;
  Ref<anim::Rig> rig;
  /// The foot on the peg, and the foot on the road.
  Ref<anim::TwoBoneIKConstraint> leftFoot;
  Ref<anim::TwoBoneIKConstraint> leftFootIdle;
  /// The crash component's `onBike` as it was when created.
  bool onOffBike = true;

  // --- scene-set ---------------------------------------------------------------
  /// Objects carrying the rig's constraints (the IK reads hip, chest and head).
  Ref<SceneObject> hipIK;
  Ref<SceneObject> chestIK;
  Ref<SceneObject> leftFootIK;
  Ref<SceneObject> leftFootIdleIK;
  Ref<SceneObject> headIK;
  /// The rider's body as seen on the bike.
  Ref<SceneObject> characterGeometry;
  /// A body shown instead while the rider is not on the bike (optional).
  Ref<SceneObject> externalCharacter;
  /// The helmet (optional).
  Ref<SceneObject> helmet;

  /// A trick pose holds the feet: the foot blend pauses while set.
  bool disable = false;

  /// The bike's forward speed (m/s); the owner writes it.
  net::Replicated<float> speed{this, 0.0f};

  template <class F>
  void describe(F& f) {
    f("hipIK", hipIK);
    f("chestIK", chestIK);
    f("leftFootIK", leftFootIK);
    f("leftFootIdleIK", leftFootIdleIK);
    f("headIK", headIK);
    f("characterGeometry", characterGeometry);
    f("externalCharacter", externalCharacter);
    f("helmet", helmet);
    f("disable", disable);
    f("speed", speed);
  }

  void onCreate() override;
  void onUpdate() override;

  /// Puts the rider back on the bike; runs on the owner's copy.
  void Respawn();

 private:
  void findParts();
  void showRider(bool shown);
  void setColliderEnabled(bool enabled);
  void blendLeftFoot();
};

}  // namespace openride::rider
