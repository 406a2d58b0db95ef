#pragma once
// A police car that chases a player bike over the navigation mesh: each peer
// runs its own, after the first bike its scene search finds by the "MOTOS"
// tag. Catching up has no consequence beyond a log line.
#include "core/math/Vec3.h"
#include "core/nav/NavMeshAgent.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride::world {

class Policia : public Component {
 public:
  OPENRIDE_COMPONENT(Policia)

  /// Front and rear wheel models; they spin at a fixed rate.
  Ref<SceneObject> RodaD;
  Ref<SceneObject> RodaT;
  /// The bike being chased, or none; found every frame.
  Ref<SceneObject> Player;
  /// The agent on this object that drives the car; found every frame.
  Ref<nav::NavMeshAgent> navMesh;

  template <class F>
  void describe(F& f) {
    f("RodaD", RodaD);
    f("RodaT", RodaT);
  }

  void onUpdate() override;
  void onPhysicsStep() override;
  void onContactBegin(const Contact& contact) override;

  /// Sends the agent to GetPosition().
  void NewMethod();
  /// Where the chased bike is; the world origin with none.
  Vec3 GetPosition() const;
};

}  // namespace openride::world
