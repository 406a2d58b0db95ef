#pragma once
// Plays keyframed clips on the bones below its object: one state at a time,
// cross-fading from the last one, with float, int, bool and trigger
// parameters that game code sets and transitions test. AnimationSystem
// advances every running animator once a frame, before the rigs solve.
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/anim/AnimatorState.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/Transform.h"

namespace openride::anim {

class Animator : public Component {
 public:
  OPENRIDE_COMPONENT(Animator)

  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // state entered first; "" is the first state of the list
  float speed = 1;           // playback rate of every state and fade; 0 holds the pose

  template <class F> void describe(F& f) {
    f("parameters", parameters);
    f("states", states);
    f("defaultState", defaultState);
    f("speed", speed);
  }

  void onCreate() override;

  // Parameters. Setting one the animator doesn't declare, or with the wrong type, is logged and ignored.
  void setFloat(const std::string& name, float value);
  void setInt(const std::string& name, int value);
  void setBool(const std::string& name, bool value);
  void setTrigger(const std::string& name);
  void resetTrigger(const std::string& name);
  float getFloat(const std::string& name) const;
  int getInt(const std::string& name) const;
  bool getBool(const std::string& name) const;
  bool hasParameter(const std::string& name) const;

  // States.
  AnimatorState& addState(AnimatorState state);
  bool hasState(const std::string& name) const;
  /// Jumps to the state, at `normalizedTime` of its clip, with no blend.
  void play(const std::string& name, float normalizedTime = 0);
  /// Blends from the pose now playing to the state over `duration` seconds.
  void crossFade(const std::string& name, float duration);
  /// The state playing (the one being faded to during a fade); "" before any.
  const std::string& currentStateName() const;
  /// Seconds played of the current state over its clip's length (past 1 after a loop).
  float normalizedTime() const;
  bool isInTransition() const { return fading_; }
  /// Share of the current state in the pose during a fade, 0 to 1 (1 when not fading).
  float blendWeight() const;

  /// Moves time on by `dt` seconds, takes any transition and writes the bones.
  void advance(float dt);
  /// Finds the bones again (after the skeleton below was rebuilt or renamed).
  void rebind() {
    trackBindings_.clear();
    bindings_.clear();
  }

 private:
  struct Playing {
    int state = -1;
    float time = 0;  // seconds played, before wrapping
  };
  struct Binding {
    Ref<Transform> bone;  // absent when no bone has the path
    Vec3 restPosition;    // the bone as found: the value a clip that doesn't key a channel blends from
    Quat restRotation;
    Vec3 restScale{1, 1, 1};
  };

  /// Reads the state's clip file, if it names one, and orders its keys.
  void prepare(AnimatorState& state);
  int stateIndex(const std::string& name) const;
  AnimatorParameter* parameter(const std::string& name, AnimatorParameterType type, const char* action);
  const AnimatorParameter* parameter(const std::string& name, AnimatorParameterType type) const;
  bool conditionHolds(const AnimatorCondition& c) const;
  void takeTransition();
  void writePose();
  void writeSingleState();
  Binding& bind(const std::string& path);
  BoneSample sampleOf(const Playing& p, const std::string& path) const;

  Playing current_;
  Playing previous_;
  bool fading_ = false;
  bool fadingFromSnapshot_ = false;  // a fade cut into another: blend from the pose it had reached
  float fadeDuration_ = 0;
  float fadeElapsed_ = 0;
  std::unordered_map<std::string, BoneSample> snapshot_;
  std::unordered_map<std::string, BoneSample> lastPose_;  // what the last frame wrote, per bone path
  std::unordered_map<std::string, Binding> bindings_;
  /// Per state index, the binding of each of its clip's tracks, in track order.
  std::unordered_map<int, std::vector<Binding*>> trackBindings_;
  mutable std::set<std::string> warned_;  // one warning per unknown name, not one per frame
};

}  // namespace openride::anim
