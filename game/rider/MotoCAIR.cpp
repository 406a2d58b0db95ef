/*
 * Runs the fall and the timed recovery of a bike without networking. A hard contact only sets
 * `dislodged`; the next onUpdate() sees the change and calls crash(), which swaps the rider for a
 * ragdoll and starts a timer. The timer clears the flag, and the update after that calls
 * remount(). Both flags are compared with their previous values, so each change is handled once.
 */
#include "game/rider/MotoCAIR.h"

#include "core/log/Log.h"
#include "core/physics/Contact.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/rider/BikeHandover.h"

namespace openride::rider {

namespace {
// The single-player ragdoll is a little larger than the rider it replaces.
constexpr float kRagdollScale = 1.16f;
}  // namespace

void MotoCAIR::onCreate() { defineOperation("CarregaADS", &MotoCAIR::CarregaADS); }

void MotoCAIR::onStart() {
  motoController = Ref<bike::fisicaBIKES>(object().component<bike::fisicaBIKES>());
  rb = Ref<physics::RigidBody>(object().component<physics::RigidBody>());
  startRoutine(BikeStand(onBike ? 1 : 0));
}

void MotoCAIR::onContactBegin(const Contact& contact) {
  // The speed must be strictly above the threshold. The template is required here because crash()
  // uses it without a test. Further hits while the rider is off set the flag again without a new
  // fall.
  if (contact.relativeVelocity.length() > impactThreshold && ragdollTemplate) dislodged = true;
}

void MotoCAIR::onUpdate() {
  if (dislodged != prevDislodged) {
    if (dislodged) crash();
    else remount();
  }
  prevDislodged = dislodged;
  // Lifts the bike off its stand only when the rider is on it and not thrown off; every other
  // change of onBike parks it.
  if (onBike != prevOnBike) startRoutine(BikeStand(onBike && !dislodged ? 1 : 0));
  prevOnBike = onBike;
}

void MotoCAIR::crash() {
  if (inactiveColliders && motoController) {
    swapWheelColliders(*motoController, *inactiveColliders, true);
    if (paymotos) paymotos->setActive(false);
  } else {
    startRoutine(MotocontrollerToggle(false));
  }
  if (motoController) {
    if (auto done = dropCentreOfMass(*motoController); !done) log::error(done.message());
  }
  // Set, not multiplied: every fall gives a ragdoll of the same size.
  ragdollTemplate->transform().setLocalScale({kRagdollScale, kRagdollScale, kRagdollScale});
  auto made = instantiate(*ragdollTemplate, ragdollTemplate->transform().position(),
                          ragdollTemplate->transform().rotation());
  if (made) instantiatedRagdoll = Ref<SceneObject>(made.value());
  else log::error(made.error().message);
  startRoutine(ResetPositionPlayerMoto());

  ++countDead;
  // Not reset here, so the third fall and each later one schedule the call. It is found by the
  // name registered in onCreate().
  if (countDead >= 3) {
    invoke("CarregaADS", 4);
    log::info("resetar o jogo e chamar um anuncio");
  } else {
    log::info("pode cair dnovo");
  }
}

void MotoCAIR::remount() {
  if (inactiveColliders && motoController) {
    swapWheelColliders(*motoController, *inactiveColliders, false);
  } else {
    startRoutine(MotocontrollerToggle(true));
  }
  if (motoController) {
    if (auto done = restoreCentreOfMass(*motoController); !done) log::error(done.message());
  }
  if (instantiatedRagdoll) object().scene().engine().destroy(*instantiatedRagdoll);
  instantiatedRagdoll = {};
}

void MotoCAIR::onDestroy() {
  // Removes a ragdoll still lying around when the bike goes before remount() has run.
  if (instantiatedRagdoll) object().scene().engine().destroy(*instantiatedRagdoll);
}

Routine MotoCAIR::MotocontrollerToggle(bool toggle) { return toggleController(motoController, toggle); }

Routine MotoCAIR::BikeStand(int instruction) { return standBike(motoController, rb, instruction, false); }

Routine MotoCAIR::ResetPositionPlayerMoto() {
  co_await WaitSeconds{4.3f};
  // Only the flag changes here; remount() follows from onUpdate(). The second wait delays nothing
  // but the log line, 9.12 s after the crash.
  dislodged = false;
  if (paymotos) paymotos->setActive(true);
  co_await WaitSeconds{4.82f};
  log::info("Reset Position");
}

}  // namespace openride::rider
