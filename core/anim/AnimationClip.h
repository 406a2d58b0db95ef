#pragma once
// A keyframed clip: for each bone, named by its path below the animated
// object, optional keys for local position, rotation (Euler degrees, blended
// as rotations so 350 to 10 turns 20 degrees, not 340) and scale. Clips are
// plain data, built in code or read from a template's Animator fields.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/math/Quat.h"
#include "core/math/Vec3.h"

namespace openride::anim {

/// One key of a three-component channel; rotations hold Euler degrees (pitch, yaw, roll).
struct Vec3Key {
  float time = 0;  // seconds from the clip's start
  Vec3 value;
  /// Rotation keys as quaternions, kept from the sample that last read them
  /// (NaN: not yet read): a clip plays every frame, its keys seldom change.
  mutable Quat rotation;
  mutable Vec3 rotationOf{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  template <class F> void describe(F& f) { f("time", time); f("value", value); }
};

/// The keys of one bone. Channels without keys leave that part of the bone alone.
struct ClipTrack {
  std::string path;            // bone below the animated object, "mixamorig:Hips/mixamorig:Spine"; "" is the object itself
  std::vector<Vec3Key> position;
  std::vector<Vec3Key> euler;  // local rotation keys, degrees
  std::vector<Vec3Key> scale;
  template <class F> void describe(F& f) {
    f("path", path);
    f("position", position);
    f("euler", euler);
    f("scale", scale);
  }
};

/// A bone's local values at one moment; a channel the clip doesn't key is empty.
struct BoneSample {
  std::optional<Vec3> position;
  std::optional<Quat> rotation;
  std::optional<Vec3> scale;
};

struct AnimationClip {
  std::string name;
  float length = 1;   // seconds; a looping clip wraps here, another holds its last keys
  bool loop = true;
  std::vector<ClipTrack> tracks;

  template <class F> void describe(F& f) {
    f("name", name);
    f("length", length);
    f("loop", loop);
    f("tracks", tracks);
  }

  /// Where in the clip a playing time falls (wrapped or held at the end).
  float clipTime(float playTime) const;
  /// The track's values at `time` seconds of the clip (keys blended linearly, held outside them).
  static BoneSample sample(const ClipTrack& track, float time);

  /// Puts every channel's keys in time order (files may list them in any order).
  void sortKeys();

  // Building clips in code.
  ClipTrack& track(const std::string& path);
  AnimationClip& positionKey(const std::string& path, float time, const Vec3& value);
  AnimationClip& eulerKey(const std::string& path, float time, const Vec3& degrees);
  AnimationClip& scaleKey(const std::string& path, float time, const Vec3& value);
};

}  // namespace openride::anim
