#pragma once
// Puts the riding components in the registry, so scene files and templates can name them.

namespace openride::bike {

void registerBikeComponents();

}  // namespace openride::bike

namespace openride {
using bike::registerBikeComponents;
}  // namespace openride
