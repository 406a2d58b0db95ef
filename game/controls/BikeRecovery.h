#pragma once
// Puts the local rider's bike back on its wheels at the nearest spawn point
// when it has left the world (fallen off its edge) or lies still on its side,
// and when the player asks for it with the reset key (R, or the pad's West
// button). The spawn points are the scene's objects tagged "Spawner"; a scene
// without any puts the bike back where it started.
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/bike/fisicaBIKES.h"
#include "game/controls/KeyBinding.h"

namespace openride::controls {

class BikeRecovery : public Component {
 public:
  OPENRIDE_COMPONENT(BikeRecovery)

  /// The bike put back; the one on this object or above it (set-up).
  Ref<bike::fisicaBIKES> bike;
  /// Below this height (m) the bike has left the world.
  float fallLimit = -50;
  /// Tilted further than this from upright (degrees), the bike lies on its side.
  float lyingAngle = 60;
  /// Slower than this (m/s), a bike on its side is lying still.
  float stillSpeed = 0.5f;
  /// Seconds a bike lies still on its side before it is put back.
  float lyingSeconds = 3;
  /// Height (m) above the spawn point the bike is put at: its wheels' reach below its origin.
  float spawnLift = 0.35f;
  /// Key that puts the bike back at once.
  KeyBinding resetKey{input::Key::R};

  template <class F>
  void describe(F& f) {
    f("fallLimit", fallLimit);
    f("lyingAngle", lyingAngle);
    f("stillSpeed", stillSpeed);
    f("lyingSeconds", lyingSeconds);
    f("spawnLift", spawnLift);
    f("resetKey", resetKey);
  }

  void onStart() override;
  void onUpdate() override;

  /// Moves the bike upright to the spawn point nearest to it, at rest.
  void putBack();
  /// How long (s) the bike has lain still on its side so far.
  float lyingFor() const { return lyingFor_; }

 private:
  bool lyingStill(const bike::fisicaBIKES& b) const;
  bool resetKeyPressed() const;

  Vec3 startPosition_;
  Quat startRotation_;
  float lyingFor_ = 0;
};

}  // namespace openride::controls
