#pragma once
// The plain records an Animator is made of: its parameters, its states (each
// playing one clip) and the transitions between states.
#include <string>
#include <vector>

#include "core/anim/AnimationClip.h"
#include "core/reflect/EnumNames.h"

namespace openride::anim {

enum class AnimatorParameterType { Float = 0, Int = 1, Bool = 2, Trigger = 3 };
constexpr EnumNames<AnimatorParameterType, 4> describeEnum(AnimatorParameterType) {
  return {{{AnimatorParameterType::Float, "float"},
           {AnimatorParameterType::Int, "int"},
           {AnimatorParameterType::Bool, "bool"},
           {AnimatorParameterType::Trigger, "trigger"}}};
}

/// A named value game code sets and transitions test.
struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float floatValue = 0;  // Float parameters
  int intValue = 0;      // Int parameters
  bool boolValue = false;  // Bool parameters, and whether a Trigger is set
  template <class F> void describe(F& f) {
    f("name", name);
    f("type", type);
    f("floatValue", floatValue);
    f("intValue", intValue);
    f("boolValue", boolValue);
  }
};

enum class ConditionMode {
  If = 0,        // bool true, or trigger set (the trigger is used up when the transition fires)
  IfNot = 1,     // bool false
  Greater = 2,   // float or int above the threshold
  Less = 3,      // float or int below the threshold
  Equals = 4,    // int equal to the threshold
  NotEqual = 5,  // int different from the threshold
};
constexpr EnumNames<ConditionMode, 6> describeEnum(ConditionMode) {
  return {{{ConditionMode::If, "if"},
           {ConditionMode::IfNot, "ifNot"},
           {ConditionMode::Greater, "greater"},
           {ConditionMode::Less, "less"},
           {ConditionMode::Equals, "equals"},
           {ConditionMode::NotEqual, "notEqual"}}};
}

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
  template <class F> void describe(F& f) {
    f("parameter", parameter);
    f("mode", mode);
    f("threshold", threshold);
  }
};

/// Leaves the state it belongs to when all its conditions hold (and, with an
/// exit time, once the state has played that far).
struct AnimatorTransition {
  std::string to;         // name of the next state
  float duration = 0.25f;  // cross-fade length, seconds
  bool hasExitTime = false;
  float exitTime = 1;     // normalised time of the state (1 = one full clip length)
  std::vector<AnimatorCondition> conditions;
  template <class F> void describe(F& f) {
    f("to", to);
    f("duration", duration);
    f("hasExitTime", hasExitTime);
    f("exitTime", exitTime);
    f("conditions", conditions);
  }
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  std::string clipFile;  // a clip in content/animations/, used in place of `clip` when set
  float speed = 1;  // playback rate of the clip, times the animator's own speed
  std::vector<AnimatorTransition> transitions;
  template <class F> void describe(F& f) {
    f("name", name);
    f("clip", clip);
    f("clipFile", clipFile);
    f("speed", speed);
    f("transitions", transitions);
  }
};

}  // namespace openride::anim
