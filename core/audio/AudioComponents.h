#pragma once

namespace openride::audio {

/// Makes the sound component types (sources, listener, mixer) known to scene files.
void registerAudioComponents();

}  // namespace openride::audio
