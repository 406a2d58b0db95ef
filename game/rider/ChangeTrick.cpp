/*
 * Lets a screen button set the trick number on the local rider's bike through the named operation
 * SelectTrick, doing nothing without a bike.
 */
#include "game/rider/ChangeTrick.h"

#include "game/bike/fisicaBIKES.h"
#include "game/rider/TricksController.h"

namespace openride::rider {

void ChangeTrick::onCreate() { defineOperation("SelectTrick", &ChangeTrick::SelectTrick); }

void ChangeTrick::SelectTrick(int value) {
  bike::fisicaBIKES* bike = bike::fisicaBIKES::Owner.get();
  if (!bike) return;
  if (auto* tricks = bike->object().componentInSubtree<TricksController>(true)) tricks->Active = value;
}

}  // namespace openride::rider
