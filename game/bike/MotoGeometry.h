#pragma once
// The parts of the bike model the controller moves.
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::bike {

struct MotoGeometry {
  /// Handlebar and fork assembly, turned for steering.
  Ref<SceneObject> handles;
  /// Front wheel as drawn; its first child is the rim that spins.
  Ref<SceneObject> fVisualWheel;
  /// Rear wheel as drawn.
  Ref<SceneObject> rVisualWheel;
  /// Front physics wheel: rigid body, sphere collider and configurable joint to the body.
  Ref<SceneObject> fPhysicsWheel;
  /// Rear physics wheel, made up like the front one.
  Ref<SceneObject> rPhysicsWheel;
  /// Pedal crank of a pedal bike (optional).
  Ref<SceneObject> Pedals;
  /// Pedal spin per unit of wheel spin (ratio).
  float pedalSpeed = 0.14f;
  /// Second front wheel as drawn, for three-wheelers (optional); its first child spins.
  Ref<SceneObject> secondaryFVisualWheel;
  /// Second front physics wheel (optional).
  Ref<SceneObject> secondaryFPhysicsWheel;

  /// Both halves of the second front wheel are there and alive.
  bool secondFrontWheelFitted() const { return secondaryFVisualWheel && secondaryFPhysicsWheel; }

  template <class F>
  void describe(F& f) {
    f("handles", handles);
    f("fVisualWheel", fVisualWheel);
    f("rVisualWheel", rVisualWheel);
    f("fPhysicsWheel", fPhysicsWheel);
    f("rPhysicsWheel", rPhysicsWheel);
    f("Pedals", Pedals);
    f("pedalSpeed", pedalSpeed);
    f("secondaryFVisualWheel", secondaryFVisualWheel);
    f("secondaryFPhysicsWheel", secondaryFPhysicsWheel);
  }
};

}  // namespace openride::bike
