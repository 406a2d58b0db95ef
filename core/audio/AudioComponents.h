#pragma once

namespace openride {

/// Makes the sound component types (sources, listener, mixer) known to scene files.
void registerAudioComponents();

}  // namespace openride
