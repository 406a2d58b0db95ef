/*
 * Registers NavMeshAgent with the component registry through the registerComponent template.
 */
#include "core/nav/NavComponents.h"

#include "core/nav/NavMeshAgent.h"
#include "core/reflect/ComponentRegistry.h"

namespace openride::nav {

void registerNavComponents() { registerComponent<NavMeshAgent>(); }

}  // namespace openride::nav
