#include "game/bike/SpeedGearReadout.h"

#include "core/physics/RigidBody.h"

namespace openride::bike {

std::string SpeedGearReadout::gearLabel(const fisicaBIKES& b) {
  if (b.isReversing) return "R";
  // The drive train reads gear 0 for the moment a change takes.
  if (b.engineSettings.currentGear <= 0) return "N";
  return std::to_string(b.engineSettings.currentGear);
}

void SpeedGearReadout::onUpdate() {
  const fisicaBIKES* b = bike ? bike.get() : fisicaBIKES::Owner.get();
  if (!b) return;
  const physics::RigidBody* body = b->rb.get();
  const float speed = body ? body->velocity().length() : 0.0f;
  // Truncated as the rev gauge's number is, so the two never disagree.
  if (speedText) speedText->setText(std::to_string(static_cast<long long>(speed * multiplier)) + unit);
  if (gearText) gearText->setText(gearLabel(*b));
}

}  // namespace openride::bike
