/*
 * Hands the animator, the rig and the three constraint types to the component registry one by one,
 * so a further type needs its own call here.
 */
#include "core/anim/AnimComponents.h"

#include "core/anim/Animator.h"
#include "core/anim/MultiAimConstraint.h"
#include "core/anim/MultiParentConstraint.h"
#include "core/anim/Rig.h"
#include "core/anim/TwoBoneIKConstraint.h"
#include "core/reflect/ComponentRegistry.h"

namespace openride::anim {

void registerAnimComponents() {
  registerComponent<Animator>();
  registerComponent<Rig>();
  registerComponent<TwoBoneIKConstraint>();
  registerComponent<MultiParentConstraint>();
  registerComponent<MultiAimConstraint>();
}

}  // namespace openride::anim
