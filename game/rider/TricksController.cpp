#include "game/rider/TricksController.h"

#include "game/rider/ManobrasMD.h"

namespace openride::rider {

void TricksController::onStart() {
  Active.addChangeHandler([this](std::int32_t last, std::int32_t curr) { OnChange(last, curr); });
  for (Ref<ManobrasMD>& t : tricks) {
    if (t) t->object().setActive(false);
  }
  // A peer that joins later shows the trick already chosen.
  OnChange(-1, Active.value());
}

ManobrasMD* TricksController::trick(std::int32_t index) const {
  if (index < 0 || index >= static_cast<std::int32_t>(tricks.size())) return nullptr;
  return tricks[static_cast<std::size_t>(index)].get();
}

void TricksController::OnChange(std::int32_t last, std::int32_t curr) {
  if (ManobrasMD* was = trick(last)) was->object().setActive(false);
  if (ManobrasMD* now = trick(curr)) {
    now->object().setActive(true);
    // Records the rest poses if the trick never ran, and leaves the rider in them.
    now->StartAnimation();
    now->StopAnimation();
  }
}

}  // namespace openride::rider
