/*
 * Dresses a rider's legs by toggling numbered child objects: startWearing supplies the index, and
 * wear applies it to each leg bone.
 */
#include "game/economy/TrousersWearer.h"

#include <string>

#include "core/scene/Transform.h"
#include "game/economy/OutfitWear.h"

namespace openride::economy {

int TrousersWearer::variantCount() const {
  SceneObject* leg = legBones.empty() ? nullptr : legBones.front().get();
  if (!leg) return 0;
  // Counting stops at the first missing number: with Trousers0, Trousers1 and Trousers3 the result
  // is 2.
  int count = 0;
  while (leg->transform().find(kVariantPrefix + std::to_string(count))) ++count;
  return count;
}

void TrousersWearer::onStart() {
  startWearing(*this, selectedTrousersIndex, kKey, variantCount(), [this](int i) { wear(i); });
}

void TrousersWearer::wear(int index) {
  // The first bone's count applies to every bone; a bone lacking one of the variants just skips
  // it.
  const int count = variantCount();
  for (const Ref<SceneObject>& bone : legBones) {
    SceneObject* leg = bone.get();
    if (!leg) continue;
    for (int i = 0; i < count; ++i) {
      if (Transform* variant = leg->transform().find(kVariantPrefix + std::to_string(i)))
        variant->object().setActive(i == index);
    }
  }
}

}  // namespace openride::economy
