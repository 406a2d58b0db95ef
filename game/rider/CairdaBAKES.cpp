// The crash test, the crash and remount steps on every copy, and the two
// ragdoll requests the host answers.
#include "game/rider/CairdaBAKES.h"

#include "core/log/Log.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "core/scene/Transform.h"
#include "core/time/Time.h"
#include "game/bike/BikeHooks.h"
#include "game/cameras/MotoCamera.h"
#include "game/cameras/TrocarCamera.h"
#include "game/rider/BikeHandover.h"
#include "game/rider/CameraHolder.h"
#include "game/rider/MotoRagdollJointImitation.h"
#include "game/rider/RagdollOutfit.h"
#include "game/rider/TricksController.h"

namespace openride::rider {

// Starting prevDislodged from the current value keeps the first update from taking an already set
// `dislodged` for a fresh change and running crash().
void CairdaBAKES::onCreate() {
  Controladordamoto = Ref<bike::fisicaBIKES>(object().component<bike::fisicaBIKES>());
  rb = Ref<physics::RigidBody>(object().component<physics::RigidBody>());
  prevDislodged = dislodged.value();
  d = Ref<world::ControleEntregador>(object().component<world::ControleEntregador>());

  // The reads must keep the order SpawnRagdollServerRpc() writes in: position, rotation, id. The
  // id is read although it is unused, and in.ok() is tested after all three, so a short message
  // spawns nothing.
  defineServerRequest(kSpawnRagdollServerRpc, [this](net::ByteReader& in, const net::ServerRequestContext&) {
    const Vec3 pos = in.readVec3();
    const Quat rot = in.readQuat();
    in.readVarI32();  // the sender's id: the bike's owner is who the ragdoll belongs to
    if (in.ok()) spawnRagdollOnHost(pos, rot);
  });
  defineServerRequest(kDespawnRagdollServerRpc, [this](net::ByteReader& in, const net::ServerRequestContext&) {
    const std::int32_t clientId = in.readVarI32();
    if (in.ok()) despawnRagdollsOnHost(static_cast<std::uint64_t>(clientId));
  });
}

void CairdaBAKES::onUpdate() {
  if (dislodged.value() != prevDislodged) {
    if (dislodged.value()) crash();
    else remount();
  }
  // Stored before the crash test below. When the owner sets `dislodged` at the end of this update,
  // the next one still sees a difference and runs crash(); storing it after the test would swallow
  // the change.
  prevDislodged = dislodged.value();

  // Worked out before the owner test because ManobrasMD reads it on mirrors too, to pose the
  // rider's trick.
  wheelieAngle = pitchAngle(transform().rotation());

  // Mirrors stop here and wait for the replicated flag. The owner's grace does not run down while
  // the rider is off.
  if (!isOwner() || dislodged.value()) return;
  // The frame that brings safeTime to 0 or below still returns, so the pitch is tested again from
  // the following frame.
  if (safeTime > 0) {
    safeTime -= Time::delta();
    return;
  }
  if (wheelieAngle > Queda) dislodged = true;
}

void CairdaBAKES::crash() {
  const bool owner = isOwner();
  if (inactiveColliders && owner && Controladordamoto) {
    swapWheelColliders(*Controladordamoto, *inactiveColliders, true);
  } else {
    startRoutine(ControladordamotoToggle(false));
  }
  if (owner && Controladordamoto) {
    if (auto done = dropCentreOfMass(*Controladordamoto); !done) log::error(done.message());
  }
  for (auto& pack : Mochila) {
    if (pack) pack->setActive(false);
  }

  // The ragdoll starts where the bike is at this moment, on each copy by itself, so no spawn
  // request is sent from here.
  Transform& at = Controladordamoto ? Controladordamoto->transform() : transform();
  auto made = instantiate(ragdollTemplate, at.position(), at.rotation());
  // A failed copy ends the crash early: the controller, centre of mass and backpacks have already
  // changed, while the cameras and the chosen trick stay as they were.
  if (!made) {
    log::error(made.error().message);
    return;
  }
  SceneObject& ragdoll = *made.value();
  instantiatedRagdoll = Ref<SceneObject>(&ragdoll);
  if (Transform* riderModel = transform().find("Rider")) dressLikeRider(riderModel->object(), ragdoll);
  // This id is what despawnRagdollsOnHost() compares when it looks for a client's ragdolls.
  if (auto* imitation = ragdoll.component<MotoRagdollJointImitation>()) imitation->OwnerClientId = ownerClientId();

  // From here on it is about the local player's view and trick, which mirrors must not touch.
  if (!owner) return;
  if (auto* holder = ragdoll.component<CameraHolder>(); holder && holder->camera) holder->camera->setActive(true);
  cameras::TrocarCamera* views = cameraSwitch();
  // With camera 1 in use, or no switch at all, the follow camera is aimed at the ragdoll's first
  // child. Otherwise the bike's camera 2 is switched off.
  if (!views || views->isCamera1Active) {
    if (Transform* firstPart = ragdoll.transform().child(0)) followWithCamera1(views, *firstPart);
  } else if (views->camera2) {
    views->camera2->object().setActive(false);
  }
  // -1 means no trick, so none stays chosen while the rider is off the bike.
  if (auto* tricks = object().componentInSubtree<TricksController>(true)) tricks->Active = -1;
}

cameras::TrocarCamera* CairdaBAKES::cameraSwitch() const {
  Transform* holder = transform().find("Canvas CAMERA");
  return holder ? holder->object().component<cameras::TrocarCamera>() : nullptr;
}

void CairdaBAKES::followWithCamera1(cameras::TrocarCamera* views, Transform& target) {
  // Without a camera switch on the bike, the scene's follow camera is the one view.
  cameras::MotoCamera* follow = views && views->camera1 ? views->camera1->object().component<cameras::MotoCamera>() : nullptr;
  if (follow) follow->target = Ref<Transform>(&target);
  else bike::pointFollowCameraAt(target);
}

void CairdaBAKES::remount() {
  if (inactiveColliders && Controladordamoto) {
    swapWheelColliders(*Controladordamoto, *inactiveColliders, false);
  } else {
    startRoutine(ControladordamotoToggle(true));
  }
  // Every copy: a mirror never dropped its centre of mass, but may have been handed one.
  if (Controladordamoto) {
    if (auto done = restoreCentreOfMass(*Controladordamoto); !done) log::error(done.message());
  }
  // The handle is cleared after the destroy so that onDestroy() finds no ragdoll left to remove.
  if (instantiatedRagdoll) object().scene().engine().destroy(*instantiatedRagdoll);
  instantiatedRagdoll = {};
  // Without this grace a bike still standing at, say, 89 degrees would pass the 87.9 threshold and
  // throw the rider off again at once.
  safeTime = 5;
  // A job under way shows its bag again on every copy.
  if (d && d->isOnDelivery.value() && d->bag) d->bag->setActive(true);

  if (!isOwner()) return;  // the other copies keep the backpack hidden
  cameras::TrocarCamera* views = cameraSwitch();
  for (auto& pack : Mochila) {
    if (pack) pack->setActive(true);
  }
  // The view is read afresh instead of being remembered from the crash: camera 1 goes back to
  // following the bike's body, or camera 2 is switched on again.
  if (!views || views->isCamera1Active) {
    if (rb) followWithCamera1(views, rb->transform());
  } else if (views->camera2) {
    views->camera2->object().setActive(true);
  }
}

// Covers a bike that is removed while its rider is off, when remount() will not run to clear the
// ragdoll away.
void CairdaBAKES::onDestroy() {
  if (instantiatedRagdoll) object().scene().engine().destroy(*instantiatedRagdoll);
}

Routine CairdaBAKES::ControladordamotoToggle(bool toggle) { return toggleController(Controladordamoto, toggle); }

// The last argument is where this differs from MotoCAIR, which passes false so that lifting the
// bike off its stand leaves the controller alone.
Routine CairdaBAKES::BikeStand(int instruction) { return standBike(Controladordamoto, rb, instruction, true); }

// The result is that of sending the request; it does not tell whether the host managed to spawn
// the ragdoll.
bool CairdaBAKES::SpawnRagdollServerRpc(const Vec3& pos, const Quat& rot, int clientID) {
  net::ByteWriter out;
  out.writeVec3(pos);
  out.writeQuat(rot);
  out.writeVarInt(clientID);
  return sendServerRequest(kSpawnRagdollServerRpc, out);
}

bool CairdaBAKES::DespawnRagdollServerRpc(int clientID) {
  net::ByteWriter out;
  out.writeVarInt(clientID);
  return sendServerRequest(kDespawnRagdollServerRpc, out);
}

void CairdaBAKES::spawnRagdollOnHost(const Vec3& pos, const Quat& rot) {
  net::NetManager* manager = netManager();
  if (!manager || !manager->isRunning()) {
    log::error(name(), ": SpawnRagdollServerRpc needs a running session to spawn the ragdoll in");
    return;
  }
  // The host makes the copy by template name and then hands it to the owner of this bike, whatever
  // id the request carried.
  SceneObject* copy = manager->instantiate(ragdollTemplate.name, pos, rot);
  if (!copy) {
    log::error(name(), ": no template \"", ragdollTemplate.name, "\" to spawn the ragdoll from");
    return;
  }
  auto* replicated = copy->component<net::NetObject>();
  if (!replicated || !replicated->spawnWithOwnership(ownerClientId())) {
    log::error(name(), ": the ragdoll \"", ragdollTemplate.name, "\" cannot be spawned: it is not a replicated object");
    // A copy that cannot be replicated would stay behind on the host alone, so it is destroyed
    // here.
    object().scene().engine().destroy(*copy);
  }
}

// Goes through the whole scene and does not stop at the first match, so several ragdolls of one
// client all go. A match without a NetObject is left in place.
void CairdaBAKES::despawnRagdollsOnHost(std::uint64_t clientId) {
  for (auto* imitation : object().scene().engine().findAll<MotoRagdollJointImitation>(true)) {
    if (imitation->OwnerClientId != clientId) continue;
    if (auto* replicated = imitation->object().component<net::NetObject>()) replicated->despawn(true);
  }
}

}  // namespace openride::rider
