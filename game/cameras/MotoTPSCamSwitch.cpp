/*
 * Chooses the chase camera's target anew each late update, in fixed priority: external character,
 * thrown rider's ragdoll, then bike. The first two branches return early, so a later choice cannot
 * overwrite them.
 */
#include "game/cameras/MotoTPSCamSwitch.h"

#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "game/cameras/MotoCamera.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::cameras {

void MotoTPSCamSwitch::onStart() {
  motoCamera = Engine::current().findFirst<MotoCamera>();
  DadosdaMoto = Ref<rider::CairdaBAKES>(Engine::current().findFirst<rider::CairdaBAKES>());
  // Only the camera is required; the crash component is checked for null on each use.
  requireFields({{"motoCamera", motoCamera}});
}

void MotoTPSCamSwitch::onLateUpdate() {
  MotoCamera* camera = &*motoCamera;
  if (SceneObject* character = externalCharacter.get()) {
    if (character->isActiveInTree()) camera->target = &character->transform();
    return;
  }
  if (rider::CairdaBAKES* crash = DadosdaMoto.get(); crash && crash->dislodged.value() && crash->instantiatedRagdoll) {
    // If no hips are found, the camera keeps its previous target.
    if (Transform* hips = crash->instantiatedRagdoll->transform().findDeep("mixamorig:Hips")) camera->target = hips;
    return;
  }
  if (SceneObject* bike = target.get()) camera->target = &bike->transform().root();
}

}  // namespace openride::cameras
