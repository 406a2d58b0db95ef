/*
 * Keeps the rider's visible body, animation speed and left foot in step with the bike. The owner
 * measures the forward speed and replicates it; each copy feeds it to its animator and foot blend.
 * `dislodged` from CairdaBAKES hides the rider, and clearing it here, by key or by Respawn(), is
 * what makes that component run its remount.
 */
#include "game/rider/MotoAnimController.h"

#include "core/input/Input.h"
#include "core/physics/CapsuleCollider.h"
#include "core/time/Time.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::rider {

void MotoAnimController::onCreate() {
  defineOperation("Respawn", &MotoAnimController::Respawn);
  findParts();
  if (DadosdaMoto) onOffBike = DadosdaMoto->onBike;
  if (characterGeometry) characterGeometry->setActive(onOffBike);
  if (helmet) helmet->setActive(onOffBike);
  if (externalCharacter) externalCharacter->setActive(!onOffBike);
  // The foot finds the peg by the speed blend, not at once.
  if (leftFoot) leftFoot->weight = 0;
}

void MotoAnimController::findParts() {
  Transform* parent = transform().parent();
  if (parent) {
    Controladordamoto = Ref<bike::fisicaBIKES>(parent->object().component<bike::fisicaBIKES>());
    DadosdaMoto = Ref<CairdaBAKES>(parent->object().component<CairdaBAKES>());
  }
  if (hipIK && hipIK->transform().parent())
    rig = Ref<anim::Rig>(hipIK->transform().parent()->object().component<anim::Rig>());
  anim = Ref<anim::Animator>(component<anim::Animator>());
  if (leftFootIK) leftFoot = Ref<anim::TwoBoneIKConstraint>(leftFootIK->component<anim::TwoBoneIKConstraint>());
  if (leftFootIdleIK)
    leftFootIdle = Ref<anim::TwoBoneIKConstraint>(leftFootIdleIK->component<anim::TwoBoneIKConstraint>());
}

void MotoAnimController::onUpdate() {
  const bool owner = isOwner();
  if (owner && Controladordamoto && Controladordamoto->rb) {
    // Taking z in the bike's own axes leaves out sideways sliding and falling, and makes the speed
    // negative when rolling backwards.
    speed = Controladordamoto->transform().toLocalDirection(Controladordamoto->rb->velocity()).z;
  }
  // The clip set follows the same speed: idle when stopped, riding when moving.
  if (anim && anim->hasParameter("speed")) anim->setFloat("speed", speed.value());

  const bool thrownOff = DadosdaMoto && DadosdaMoto->dislodged.value();
  if (thrownOff) {
    showRider(false);
    if (owner) setColliderEnabled(false);
    // Tested after the hiding above, so on the frame of the key press the rider ends up shown. The
    // bike itself is restored once CairdaBAKES sees the flag change.
    if (owner && input::Input::keyDown(input::Key::R)) {
      showRider(true);
      DadosdaMoto->dislodged = false;
      setColliderEnabled(true);
    }
  }
  // The owner's copy shows the rider again only through the respawn.
  if (!owner && !thrownOff) showRider(true);

  if (disable) return;
  blendLeftFoot();
}

void MotoAnimController::blendLeftFoot() {
  if (!leftFoot || !leftFootIdle) return;
  // Not clamped: a long frame overshoots, as the riding feel was tuned with.
  const float g = 10 * Time::delta();
  const bool moving = speed.value() > 5;
  // Each frame closes a share g of the gap to the target. At 60 frames per second g is about
  // 0.167, so a weight rising from 0 goes to 0.167, then 0.306.
  leftFoot->weight += ((moving ? 1.0f : 0.0f) - leftFoot->weight) * g;
  leftFootIdle->weight += ((moving ? 0.0f : 1.0f) - leftFootIdle->weight) * g;
}

// Does the same as the R key, without asking whether the rider is off. If `dislodged` was already
// false, there is no change for CairdaBAKES to react to.
void MotoAnimController::Respawn() {
  if (characterGeometry) characterGeometry->setActive(true);
  setColliderEnabled(true);
  if (DadosdaMoto) DadosdaMoto->dislodged = false;
  if (helmet) helmet->setActive(true);
}

void MotoAnimController::showRider(bool shown) {
  if (helmet) helmet->setActive(shown);
  if (characterGeometry) characterGeometry->setActive(shown);
}

void MotoAnimController::setColliderEnabled(bool enabled) {
  if (auto* capsule = component<physics::CapsuleCollider>()) capsule->setEnabled(enabled);
}

}  // namespace openride::rider
