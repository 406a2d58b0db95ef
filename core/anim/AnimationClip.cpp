/*
 * Samples keyframed bone channels and keeps their keys in time order. Sampling finds keys by
 * binary search, so a clip filled directly, as from a file, has to go through sortKeys first; the
 * builder methods insert in order and need no sort. A playing time is first mapped into the clip,
 * then each channel is blended between its two neighbouring keys or held at an end key.
 */
#include "core/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace openride::anim {
namespace {

// Index of the last key at or before `time` (keys are kept sorted by time).
std::size_t keyBefore(const std::vector<Vec3Key>& keys, float time) {
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const Vec3Key& k) { return t < k.time; });
  return it == keys.begin() ? 0 : static_cast<std::size_t>(it - keys.begin()) - 1;
}

// Blend factor between key i and key i + 1, or -1 when `time` is outside them.
float between(const std::vector<Vec3Key>& keys, std::size_t i, float time) {
  if (i + 1 >= keys.size() || time <= keys[i].time) return -1;
  float span = keys[i + 1].time - keys[i].time;
  // With sorted keys, key i + 1 lies after `time`, so the span is positive; the test guards the
  // division otherwise.
  return span > 0 ? (time - keys[i].time) / span : 1.0f;
}

std::optional<Vec3> sampleVec3(const std::vector<Vec3Key>& keys, float time) {
  if (keys.empty()) return std::nullopt;
  std::size_t i = keyBefore(keys, time);
  float t = between(keys, i, time);
  if (t < 0) return time < keys.front().time ? keys.front().value : keys[i].value;
  return Vec3::lerpUnclamped(keys[i].value, keys[i + 1].value, t);
}

const Quat& rotationOf(const Vec3Key& key) {
  // Comparing against the value last converted notices an edited key without any reset call. The
  // cache is written through a const key, so two threads must not sample the same clip at once.
  if (!(key.rotationOf == key.value)) {
    key.rotation = Quat::euler(key.value);
    key.rotationOf = key.value;
  }
  return key.rotation;
}

std::optional<Quat> sampleRotation(const std::vector<Vec3Key>& keys, float time) {
  if (keys.empty()) return std::nullopt;
  std::size_t i = keyBefore(keys, time);
  float t = between(keys, i, time);
  if (t < 0) return rotationOf(time < keys.front().time ? keys.front() : keys[i]);
  return Quat::slerp(rotationOf(keys[i]), rotationOf(keys[i + 1]), t);
}

void insertSorted(std::vector<Vec3Key>& keys, float time, const Vec3& value) {
  // A key at an existing time goes after the older one. With keys at 0, 1 and 1, sampling just
  // below 1 blends towards the first of the pair and sampling at 1 returns the second, which makes
  // a jump.
  auto it = std::upper_bound(keys.begin(), keys.end(), time,
                             [](float t, const Vec3Key& k) { return t < k.time; });
  keys.insert(it, Vec3Key{time, value});
}

}  // namespace

float AnimationClip::clipTime(float playTime) const {
  if (length <= 0) return 0;
  if (!loop) return std::clamp(playTime, 0.0f, length);
  // For a length of 2, 4.5 becomes 0.5 and -0.5 becomes 1.5; exactly 2 wraps to 0.
  float t = std::fmod(playTime, length);
  return t < 0 ? t + length : t;
}

BoneSample AnimationClip::sample(const ClipTrack& track, float time) {
  return {sampleVec3(track.position, time), sampleRotation(track.euler, time), sampleVec3(track.scale, time)};
}

void AnimationClip::sortKeys() {
  auto byTime = [](const Vec3Key& a, const Vec3Key& b) { return a.time < b.time; };
  for (ClipTrack& t : tracks) {
    std::stable_sort(t.position.begin(), t.position.end(), byTime);
    std::stable_sort(t.euler.begin(), t.euler.end(), byTime);
    std::stable_sort(t.scale.begin(), t.scale.end(), byTime);
  }
}

ClipTrack& AnimationClip::track(const std::string& path) {
  for (ClipTrack& t : tracks) {
    if (t.path == path) return t;
  }
  // Adding a track can move the others, so references returned earlier may no longer be valid.
  tracks.push_back(ClipTrack{path, {}, {}, {}});
  return tracks.back();
}

AnimationClip& AnimationClip::positionKey(const std::string& path, float time, const Vec3& value) {
  insertSorted(track(path).position, time, value);
  return *this;
}

AnimationClip& AnimationClip::eulerKey(const std::string& path, float time, const Vec3& degrees) {
  insertSorted(track(path).euler, time, degrees);
  return *this;
}

AnimationClip& AnimationClip::scaleKey(const std::string& path, float time, const Vec3& value) {
  insertSorted(track(path).scale, time, value);
  return *this;
}

}  // namespace openride::anim
