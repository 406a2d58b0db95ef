#pragma once
// A headless world for riding tests: an engine with the real physics, flat
// ground, and bikes made from the real templates. Axes are set directly on
// the controller, as the controls would.
#include <memory>
#include <string>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "game/bike/fisicaBIKES.h"
#include "platform/bullet/BulletPhysics.h"

namespace openride::bike::test {

class BikeWorld {
 public:
  /// Frames of a 60 Hz display; physics runs its own 0.02 s steps inside them.
  static constexpr float kFrame = 1.0f / 60;

  BikeWorld();
  ~BikeWorld();

  Engine engine;
  /// Bullet, installed on `engine`; goes before the engine does.
  std::unique_ptr<bullet::BulletPhysics> physics;

  /// A static box: its top face at `topY`, centred on (x, z), of the given size.
  SceneObject& box(const std::string& name, const Vec3& centre, const Vec3& size, const Quat& rotation = {});
  /// A large flat ground whose top is y = 0.
  SceneObject& ground();
  /// A copy of content/templates/<name>.json standing on y = 0 at (x, z), facing `yaw`.
  fisicaBIKES& spawn(const std::string& templateName = "moto", const Vec3& at = {}, float yawDegrees = 0,
                     const Quat& extraTilt = {});

  /// Runs frames for `seconds` of game time.
  void run(float seconds);
  /// Runs one frame.
  void frame() { engine.runFrame(kFrame); }
  /// Runs one frame holding exactly one physics step.
  void step() { engine.runFrame(engine.time().physicsStepLength); }
  /// Sets the bike, its wheels and their spin rolling at `speed` (m/s) along its heading.
  static void roll(fisicaBIKES& bike, float speed);
  /// These tests write the axes themselves; the template's touch controls would write over them.
  static void dropTouchControls(SceneObject& bike);

  static float speedOf(const fisicaBIKES& bike);
  static void setThrottle(fisicaBIKES& bike, float axis);  // +1 throttle, -1 brake, 0 none
  static void setSteer(fisicaBIKES& bike, float axis);     // steering and lean together
  /// One frame of steering held towards `target`, at the rate the steering buttons move the axis.
  void steerFrame(fisicaBIKES& bike, float target);
};

}  // namespace openride::bike::test
