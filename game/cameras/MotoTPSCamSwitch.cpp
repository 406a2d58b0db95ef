#include "game/cameras/MotoTPSCamSwitch.h"

#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "game/cameras/MotoCamera.h"

namespace openride::cameras {

void MotoTPSCamSwitch::onStart() {
  motoCamera = Engine::current().findFirst<MotoCamera>();
  requireFields({{"motoCamera", motoCamera}});
}

void MotoTPSCamSwitch::onLateUpdate() {
  MotoCamera* camera = &*motoCamera;
  if (SceneObject* character = externalCharacter.get()) {
    if (character->isActiveInTree()) camera->target = &character->transform();
    return;
  }
  // The crash component (with its ragdoll's hips) takes this turn once the
  // rider can be thrown off; until then the bike is all there is to follow.
  if (SceneObject* bike = target.get()) camera->target = &bike->transform().root();
}

}  // namespace openride::cameras
