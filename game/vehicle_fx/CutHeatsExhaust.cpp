/*
 * Heats the exhaust on each frame of the cut and resets it once when the cut ends, using wasCut_
 * to spot the change.
 */
#include "game/vehicle_fx/CutHeatsExhaust.h"

namespace openride::vehicle_fx {

void CutHeatsExhaust::onStart() {
  exhaust = Ref<corteEscapamento>(object().component<corteEscapamento>());
  engine = Ref<AudioSystem>(componentInParents<AudioSystem>());
  requireFields({{"exhaust", exhaust}, {"engine", engine}});
}

void CutHeatsExhaust::onUpdate() {
  const bool cut = engine->isCPressed;
  if (cut) exhaust->esquentandoEscapamento();
  else if (wasCut_) exhaust->resetEscape();
  wasCut_ = cut;
}

}  // namespace openride::vehicle_fx
