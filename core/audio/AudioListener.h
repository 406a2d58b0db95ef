#pragma once
// The ears of the scene: spatial sounds are heard from this object.
#include "core/scene/Component.h"

namespace openride::audio {

class AudioListener : public Component {
 public:
  OPENRIDE_COMPONENT(AudioListener)
};

}  // namespace openride::audio
