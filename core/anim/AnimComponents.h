#pragma once

namespace openride::anim {

/// Makes the animation and rig component types known to scene and template files.
void registerAnimComponents();

}  // namespace openride::anim
