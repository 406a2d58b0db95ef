#pragma once
// Placed on some old control layouts; it has no fields and does nothing.
#include "core/scene/Component.h"

namespace openride::controls {

class MobileController23 : public Component {
 public:
  OPENRIDE_COMPONENT(MobileController23)
};

}  // namespace openride::controls
