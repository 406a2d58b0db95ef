#pragma once
// One source of a multi-source constraint and how much it counts.
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::anim {

struct WeightedSource {
  Ref<Transform> object;
  float weight = 1;  // share of this source, 0 to 1; shares above 1 in total are scaled down to 1

  template <class F> void describe(F& f) {
    f("object", object);
    f("weight", weight);
  }
};

}  // namespace openride::anim
