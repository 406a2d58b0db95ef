/*
 * Plays keyframed states on a skeleton: each advance() takes a transition if one is due, moves the
 * playback times on and samples the clips into the bones' local transforms. current_ holds an
 * index into `states` and the seconds played; a fade adds either previous_, which keeps playing,
 * or snapshot_, a frozen pose. onCreate() and addState() run prepare() so that clips are loaded
 * and sorted before they are sampled. Both ways of writing the pose share the bones that bind()
 * finds, and blended frames leave their result in lastPose_ for a fade that is cut short.
 */
#include "core/anim/Animator.h"

#include <algorithm>

#include "core/anim/AnimationClipFiles.h"
#include "core/log/Log.h"
#include "core/scene/SceneObject.h"

namespace openride::anim {
namespace {

const char* typeLabel(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}

// A channel keyed on one side of a fade only blends with the bone's rest value on the other.
Vec3 blendChannel(const std::optional<Vec3>& from, const std::optional<Vec3>& to, const Vec3& rest, float w) {
  // With w at 0.25, a bone at x = 2 in the old state, without position keys in the new one and
  // resting at x = 0, goes to 1.5: it eases to rest instead of jumping.
  return Vec3::lerp(from.value_or(rest), to.value_or(rest), w);
}

Quat blendChannel(const std::optional<Quat>& from, const std::optional<Quat>& to, const Quat& rest, float w) {
  return Quat::slerp(from.value_or(rest), to.value_or(rest), w);
}

}  // namespace

// A clip that fails to load is only logged: the state keeps the clip it already holds and its
// place in the list, so transitions to it still resolve.
void Animator::prepare(AnimatorState& state) {
  if (!state.clipFile.empty()) {
    auto clip = AnimationClipFiles::load(state.clipFile);
    if (clip) state.clip = *clip.value();
    else log::error("Animator on `", object().name(), "`: state `", state.name, "`: ", clip.error().message);
  }
  // Comes after the load, which replaces the whole clip; sorting first would leave the new keys as
  // they came.
  state.clip.sortKeys();
}

void Animator::onCreate() {
  for (AnimatorState& s : states) prepare(s);
}

// --- parameters ---------------------------------------------------------------

const AnimatorParameter* Animator::parameter(const std::string& name, AnimatorParameterType type) const {
  for (const AnimatorParameter& p : parameters) {
    // Name and type must both match, and a miss is silent: the getters then return 0 or false.
    if (p.name == name && p.type == type) return &p;
  }
  return nullptr;
}

// Lookup for the setters. The first parameter with the name decides: if its type differs the
// search ends with null and the setter writes nothing. insert() tells whether the name is new to
// the set, so a call repeated every frame logs once.
AnimatorParameter* Animator::parameter(const std::string& name, AnimatorParameterType type, const char* action) {
  for (AnimatorParameter& p : parameters) {
    if (p.name != name) continue;
    if (p.type == type) return &p;
    if (warned_.insert(name).second)
      log::warn("Animator on `", object().name(), "`: parameter `", name, "` is a ", typeLabel(p.type), ", not a ",
                typeLabel(type), "; ", action, " ignored");
    return nullptr;
  }
  if (warned_.insert(name).second)
    log::warn("Animator on `", object().name(), "`: no parameter `", name, "`; ", action, " ignored");
  return nullptr;
}

void Animator::setFloat(const std::string& name, float value) {
  if (auto* p = parameter(name, AnimatorParameterType::Float, "setFloat")) p->floatValue = value;
}
void Animator::setInt(const std::string& name, int value) {
  if (auto* p = parameter(name, AnimatorParameterType::Int, "setInt")) p->intValue = value;
}
void Animator::setBool(const std::string& name, bool value) {
  if (auto* p = parameter(name, AnimatorParameterType::Bool, "setBool")) p->boolValue = value;
}
void Animator::setTrigger(const std::string& name) {
  // Stays set until a transition that tests it fires or resetTrigger() clears it, so a trigger set
  // during a fade is still there when the fade ends.
  if (auto* p = parameter(name, AnimatorParameterType::Trigger, "setTrigger")) p->boolValue = true;
}
void Animator::resetTrigger(const std::string& name) {
  if (auto* p = parameter(name, AnimatorParameterType::Trigger, "resetTrigger")) p->boolValue = false;
}
float Animator::getFloat(const std::string& name) const {
  auto* p = parameter(name, AnimatorParameterType::Float);
  return p ? p->floatValue : 0.0f;
}
int Animator::getInt(const std::string& name) const {
  auto* p = parameter(name, AnimatorParameterType::Int);
  return p ? p->intValue : 0;
}
bool Animator::getBool(const std::string& name) const {
  if (auto* p = parameter(name, AnimatorParameterType::Bool)) return p->boolValue;
  // A trigger reads like a bool: true means set and not yet used up.
  if (auto* p = parameter(name, AnimatorParameterType::Trigger)) return p->boolValue;
  return false;
}
bool Animator::hasParameter(const std::string& name) const {
  return std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == name; });
}

// --- states -------------------------------------------------------------------

int Animator::stateIndex(const std::string& name) const {
  // With duplicate names the first state wins.
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// The returned reference holds only until the next append, which may move the vector's elements;
// keep the name to refer to the state later.
AnimatorState& Animator::addState(AnimatorState state) {
  prepare(state);
  // Indices into `states` stay valid: states are only ever appended.
  states.push_back(std::move(state));
  return states.back();
}

bool Animator::hasState(const std::string& name) const { return stateIndex(name) >= 0; }

void Animator::play(const std::string& name, float normalizedTime) {
  int i = stateIndex(name);
  if (i < 0) {
    if (warned_.insert(name).second) log::warn("Animator on `", object().name(), "`: no state `", name, "` to play");
    return;
  }
  // Time is kept in seconds: 0.5 of a 2 second clip starts at 1. The bones change only at the next
  // advance().
  current_ = {i, normalizedTime * states[i].clip.length};
  fading_ = false;
}

void Animator::crossFade(const std::string& name, float duration) {
  int i = stateIndex(name);
  if (i < 0) {
    if (warned_.insert(name).second)
      log::warn("Animator on `", object().name(), "`: no state `", name, "` to fade to");
    return;
  }
  // With nothing to blend from, or no time to do it in, this is a jump. It also keeps
  // fadeDuration_ above 0 for any fade that starts below.
  if (duration <= 0 || current_.state < 0) {
    play(name);
    return;
  }
  // Read before fading_ is set again below, as it tells whether this fade interrupts another. An
  // interrupted fade shows a mix of two poses that no single clip time can reproduce, so the mix
  // is copied as plain values and previous_ is not sampled.
  fadingFromSnapshot_ = fading_;
  if (fading_) snapshot_ = lastPose_;
  previous_ = current_;
  current_ = {i, 0};
  fading_ = true;
  fadeDuration_ = duration;
  fadeElapsed_ = 0;
}

const std::string& Animator::currentStateName() const {
  static const std::string none;
  return current_.state < 0 || current_.state >= static_cast<int>(states.size()) ? none : states[current_.state].name;
}

float Animator::normalizedTime() const {
  if (current_.state < 0 || current_.state >= static_cast<int>(states.size())) return 0;
  float length = states[current_.state].clip.length;
  // A clip without length reports 0 rather than dividing by zero.
  return length > 0 ? current_.time / length : 0.0f;
}

float Animator::blendWeight() const {
  // 0.1 seconds into a 0.25 second fade gives 0.4.
  return fading_ && fadeDuration_ > 0 ? std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
}

// --- per frame ------------------------------------------------------------------

bool Animator::conditionHolds(const AnimatorCondition& c) const {
  for (const AnimatorParameter& p : parameters) {
    if (p.name != c.parameter) continue;
    // Brings every type to one number for the threshold modes: a true bool or a set trigger counts
    // as 1, otherwise 0. An int passes through float, which is exact up to 16777216 either side of
    // zero.
    float value = p.type == AnimatorParameterType::Float ? p.floatValue
                  : p.type == AnimatorParameterType::Int ? static_cast<float>(p.intValue)
                                                         : (p.boolValue ? 1.0f : 0.0f);
    switch (c.mode) {
      case ConditionMode::If: return p.boolValue;
      case ConditionMode::IfNot: return !p.boolValue;
      case ConditionMode::Greater: return value > c.threshold;
      case ConditionMode::Less: return value < c.threshold;
      case ConditionMode::Equals: return value == c.threshold;
      case ConditionMode::NotEqual: return value != c.threshold;
    }
  }
  if (warned_.insert(c.parameter).second)
    log::warn("Animator on `", object().name(), "`: a transition tests `", c.parameter,
              "`, which is not a parameter; it never fires");
  return false;
}

// Tries the current state's transitions in list order and takes the first that passes, so their
// order is their priority. None is tested while a fade runs.
void Animator::takeTransition() {
  if (fading_ || current_.state < 0) return;
  const AnimatorState& state = states[current_.state];
  for (const AnimatorTransition& t : state.transitions) {
    // Without conditions a transition waits for the end of the clip, or it would fire every frame.
    bool waitsForExit = t.hasExitTime || t.conditions.empty();
    float exitAt = t.hasExitTime ? t.exitTime : 1.0f;
    // normalizedTime() isn't wrapped: with exitTime 0.75 on a 2 second clip the test passes from
    // 1.5 seconds on and stays passed in later loops, rather than once per loop.
    if (waitsForExit && normalizedTime() < exitAt) continue;
    if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                     [&](const AnimatorCondition& c) { return conditionHolds(c); }))
      continue;
    // Triggers are used up only once all conditions have held; clearing them during the tests
    // would lose one whenever a later condition failed.
    for (const AnimatorCondition& c : t.conditions) {
      for (AnimatorParameter& p : parameters) {
        if (p.name == c.parameter && p.type == AnimatorParameterType::Trigger) p.boolValue = false;
      }
    }
    crossFade(t.to, t.duration);
    return;
  }
}

void Animator::advance(float dt) {
  // Game code may have replaced the state list: start over rather than read past it.
  const int count = static_cast<int>(states.size());
  // previous_ counts only while a fade samples it. Resetting current_ to state -1 sends this same
  // call on to enter the default state below.
  if (current_.state >= count || (fading_ && !fadingFromSnapshot_ && previous_.state >= count)) {
    current_ = {};
    fading_ = false;
  }
  if (current_.state < 0) {
    if (states.empty()) return;
    int first = defaultState.empty() ? 0 : stateIndex(defaultState);
    if (first < 0) {
      if (warned_.insert(defaultState).second)
        log::warn("Animator on `", object().name(), "`: default state `", defaultState,
                  "` does not exist; playing `", states[0].name, "`");
      first = 0;
    }
    // Entering this way adds no time, so the first frame shows the clip at 0.
    current_ = {first, 0};
  } else {
    // Comes before the time moves, so a state entered here already gets this frame's step, and so
    // does its fade.
    takeTransition();
    float step = dt * speed;
    current_.time += step * states[current_.state].speed;
    if (fading_) {
      // The state being left plays on under the fade, while a snapshot stands still.
      if (!fadingFromSnapshot_) previous_.time += step * states[previous_.state].speed;
      // Follows the animator's speed but not the state's own. With steps of 0.1 a 0.25 second fade
      // shows weights 0.4 and 0.8, then ends on the third step.
      fadeElapsed_ += step;
      if (fadeElapsed_ >= fadeDuration_) fading_ = false;
    }
  }
  writePose();
}

// An empty sample means the clip has no track for the path; the blend then uses the bone's rest
// values for that side.
BoneSample Animator::sampleOf(const Playing& p, const std::string& path) const {
  const AnimationClip& clip = states[p.state].clip;
  for (const ClipTrack& t : clip.tracks) {
    if (t.path == path) return AnimationClip::sample(t, clip.clipTime(p.time));
  }
  return {};
}

// Looks for a bone once per path and remembers the outcome, even a miss, so neither the search nor
// the warning repeats every frame. Rest values are read here, ahead of the caller's write; after
// rebind() they come from whatever pose the bone then has.
Animator::Binding& Animator::bind(const std::string& path) {
  auto it = bindings_.find(path);
  if (it != bindings_.end()) return it->second;
  Binding b;
  Transform* bone = path.empty() ? &transform() : transform().find(path);
  if (bone) {
    b.bone = bone;
    b.restPosition = bone->localPosition();
    b.restRotation = bone->localRotation();
    b.restScale = bone->localScale();
  } else {
    log::warn("Animator on `", object().name(), "`: no bone `", path, "` below it; its keys are skipped");
  }
  // References into an unordered_map survive later inserts, and the pointers in trackBindings_
  // depend on that. Clearing the map ends them, which is why rebind() empties both.
  return bindings_.emplace(path, b).first->second;
}

void Animator::writeSingleState() {
  // One state, no blend: each track straight onto its bone, the bones found
  // once per state. What the frame wrote is kept only while fading, where a
  // fade cut short blends from it.
  const AnimatorState& state = states[current_.state];
  std::vector<Binding*>& bound = trackBindings_[current_.state];
  // Only the number of tracks is compared, so swapping in a clip with as many tracks but other
  // paths needs a rebind().
  if (bound.size() != state.clip.tracks.size()) {
    bound.clear();
    for (const ClipTrack& t : state.clip.tracks) bound.push_back(&bind(t.path));
  }
  const float time = state.clip.clipTime(current_.time);
  for (std::size_t i = 0; i < bound.size(); ++i) {
    Transform* bone = bound[i]->bone.get();
    if (!bone) continue;
    const BoneSample out = AnimationClip::sample(state.clip.tracks[i], time);
    // A channel without keys isn't written, and the bone keeps the value it has.
    if (out.position) bone->setLocalPosition(*out.position);
    if (out.rotation) bone->setLocalRotation(*out.rotation);
    if (out.scale) bone->setLocalScale(*out.scale);
  }
  lastPose_.clear();
}

void Animator::writePose() {
  // Fading ends on the frame its time runs out: that frame already shows only the new state.
  const bool blending = fading_;
  if (!blending) {
    writeSingleState();
    return;
  }
  const float w = blendWeight();
  std::vector<std::string> paths;
  // Bones of both sides are gathered: one that only the old pose moves must still ease to rest.
  for (const ClipTrack& t : states[current_.state].clip.tracks) paths.push_back(t.path);
  if (blending) {
    if (fadingFromSnapshot_) {
      for (auto& [path, sample] : snapshot_) paths.push_back(path);
    } else {
      for (const ClipTrack& t : states[previous_.state].clip.tracks) paths.push_back(t.path);
    }
    // unique() drops only equal neighbours, hence the sort; each bone is then blended and written
    // once.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  }

  std::unordered_map<std::string, BoneSample> written;
  for (const std::string& path : paths) {
    Binding& b = bind(path);
    Transform* bone = b.bone.get();
    if (!bone) continue;
    BoneSample to = sampleOf(current_, path);
    BoneSample out = to;
    if (blending) {
      BoneSample from;
      if (fadingFromSnapshot_) {
        auto it = snapshot_.find(path);
        if (it != snapshot_.end()) from = it->second;
      } else {
        from = sampleOf(previous_, path);
      }
      // A channel keyed on neither side stays empty, so the bone's own value isn't overwritten
      // with the rest value.
      if (from.position || to.position)
        out.position = blendChannel(from.position, to.position, b.restPosition, w);
      if (from.rotation || to.rotation)
        out.rotation = blendChannel(from.rotation, to.rotation, b.restRotation, w);
      if (from.scale || to.scale) out.scale = blendChannel(from.scale, to.scale, b.restScale, w);
    }
    if (out.position) bone->setLocalPosition(*out.position);
    if (out.rotation) bone->setLocalRotation(*out.rotation);
    if (out.scale) bone->setLocalScale(*out.scale);
    // Keeps the blended values rather than either clip's own, as crossFade() copies them when it
    // cuts this fade short.
    written.emplace(path, out);
  }
  lastPose_ = std::move(written);
}

}  // namespace openride::anim
