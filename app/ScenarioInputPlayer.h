#pragma once
// Plays a scenario's inputs, each on the first frame that reaches its time:
// pointer presses, keys, typing and focus through the headless platform's
// script (the path a finger or a keyboard takes), scroll positions and bike
// placements straight on their components.
#include <map>
#include <string>
#include <vector>

#include "app/Scenario.h"
#include "core/math/Quat.h"
#include "core/scene/Handle.h"

namespace openride {
class Engine;
class HeadlessPlatform;
class SceneObject;
namespace bike {
class fisicaBIKES;
}
namespace gui {
class FloatingJoystick;
}
namespace physics {
class RigidBody;
}
}  // namespace openride

namespace openride::app {

class ScenarioInputPlayer {
 public:
  ScenarioInputPlayer(Engine& engine, HeadlessPlatform& platform, const Scenario& scenario, std::string file);

  /// Queues every input due by run time `runTime` for the frame about to run,
  /// whose real time is `frameRealTime`. Inputs naming what the scene lacks
  /// add their messages to `errors` and are dropped.
  void queueDue(double runTime, double frameRealTime, std::vector<std::string>& errors);

 private:
  void play(const ScenarioInput& in, double at, std::vector<std::string>& errors);
  void moveJoystick(const ScenarioInput& in, double at, std::vector<std::string>& errors);
  void place(const ScenarioInput& in, std::vector<std::string>& errors);
  SceneObject* element(const ScenarioInput& in, std::vector<std::string>& errors);
  int fingerFor(const std::string& name);
  std::string where(const ScenarioInput& in) const;
  void rememberRestPoses();

  Engine& engine_;
  HeadlessPlatform& platform_;
  const Scenario& scenario_;
  std::string file_;
  double frameDelta_;
  std::size_t next_ = 0;
  std::map<std::string, int> fingers_;
  // The stick the joystick finger is down on; another stick (after a scene
  // load) gets the finger landing afresh.
  Ref<gui::FloatingJoystick> joystick_;
  Vec2 joystickCentre_;

  // The bike's bodies as they were when it was first seen, at rest, relative
  // to the bike: a placement puts them back so, as a respawn does.
  struct RestPose {
    Ref<physics::RigidBody> body;
    Vec3 position;
    Quat rotation;
  };
  Ref<bike::fisicaBIKES> restBike_;
  std::vector<RestPose> restPoses_;
};

}  // namespace openride::app
