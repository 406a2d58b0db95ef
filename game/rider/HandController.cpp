/*
 * Collects the bones below the hand at creation and, while isHandOpen is set, resets their local
 * rotations each late update.
 */
#include "game/rider/HandController.h"

namespace openride::rider {

namespace {

void collect(Transform& bone, std::vector<Ref<Transform>>& out) {
  out.emplace_back(&bone);
  for (Transform* child : bone.children()) collect(*child, out);
}

}  // namespace

// Starts at the children, so the hand bone itself keeps its animated rotation.
void HandController::onCreate() {
  for (Transform* child : transform().children()) collect(*child, fingers);
}

void HandController::onLateUpdate() {
  if (isHandOpen) OpenHands();
}

void HandController::OpenHands() {
  for (Ref<Transform>& finger : fingers) {
    if (finger) finger->setLocalRotation(Quat::identity());
  }
}

}  // namespace openride::rider
