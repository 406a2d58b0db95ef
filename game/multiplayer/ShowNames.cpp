/*
 * Places the name plates of other players' bikes each frame and turns them along the local
 * camera's line of sight.
 */
#include "game/multiplayer/ShowNames.h"

#include "core/scene/Engine.h"
#include "game/bike/fisicaBIKES.h"
#include "game/cameras/MotoCamera.h"

namespace openride::multiplayer {

void ShowNames::onUpdate() {
  Engine& engine = object().scene().engine();
  const bool localBike = static_cast<bool>(bike::fisicaBIKES::Owner);
  // Without a local bike there is no camera to face: plates still follow their bikes but keep
  // their rotation.
  cameras::MotoCamera* camera = localBike ? engine.findFirst<cameras::MotoCamera>() : nullptr;
  for (bike::fisicaBIKES* other : engine.findAll<bike::fisicaBIKES>()) {
    if (other->isOwner() || !other->NamePlate || other->NamePlate->transform().childCount() == 0) continue;
    Transform& plate = *other->NamePlate->transform().child(0);
    plate.setPosition(other->transform().position() + Vec3{0, kNamePlateHeight, 0});
    if (!camera) continue;
    const Vec3 along = plate.position() - camera->transform().position();
    // Skips a plate practically at the camera (within 0.1 mm), where the direction has no usable
    // length.
    if (along.sqrLength() > 1e-8f) plate.setRotation(Quat::lookRotation(along));
  }
}

}  // namespace openride::multiplayer
