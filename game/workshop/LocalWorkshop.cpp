/*
 * Finds the camera pivot and orbit rig among a bike's direct children and remembers where they
 * stood, so that the camera can be put back later. `capture` has to run before anything moves the
 * camera, since whatever it reads becomes what `resetCamera` restores.
 */
#include "game/workshop/LocalWorkshop.h"

#include "core/log/Log.h"
#include "core/scene/Transform.h"

namespace openride::workshop {

namespace {
SceneObject* directChild(SceneObject& parent, const char* name) {
  for (Transform* t : parent.transform().children())
    if (t->object().name() == name) return &t->object();
  return nullptr;
}
}  // namespace

void LocalWorkshop::resetCamera() const {
  if (render::FreeLookRig* rig = CMFreelook.get()) {
    rig->middleOrbit().height = realHeight;
    rig->middleOrbit().radius = realRadius;
  }
  if (SceneObject* pivot = pivoCamera.get()) pivot->transform().setLocalPosition(realPivoPosition);
}

void LocalWorkshop::capture(SceneObject& bike) {
  SceneObject* pivot = directChild(bike, kPivotChildName);
  SceneObject* rigChild = directChild(bike, kRigChildName);
  render::FreeLookRig* rig = rigChild ? rigChild->component<render::FreeLookRig>() : nullptr;
  // The two are kept independently below: a bike with a pivot but no rig is reported here, yet its
  // pivot is still remembered and restored.
  if (!pivot || !rig) {
    log::error(bike.transform().path(), ": the workshop needs a direct child \"", kPivotChildName,
               "\" and a direct child \"", kRigChildName, "\" with a FreeLookRig; its camera stays put");
  }
  pivoCamera = Ref<SceneObject>(pivot);
  CMFreelook = Ref<render::FreeLookRig>(rig);
  if (pivot) realPivoPosition = pivot->transform().localPosition();
  if (rig) {
    realRadius = rig->middleOrbit().radius;
    realHeight = rig->middleOrbit().height;
  }
}

}  // namespace openride::workshop
