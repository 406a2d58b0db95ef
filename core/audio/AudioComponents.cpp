/*
 * Hands the source, listener and mixer types to the component registry, one template call each,
 * keeping no state here.
 */
#include "core/audio/AudioComponents.h"

#include "core/audio/AudioListener.h"
#include "core/audio/AudioMixer.h"
#include "core/audio/AudioSource.h"
#include "core/reflect/ComponentRegistry.h"

namespace openride::audio {

void registerAudioComponents() {
  registerComponent<AudioSource>();
  registerComponent<AudioListener>();
  registerComponent<AudioMixer>();
}

}  // namespace openride::audio
