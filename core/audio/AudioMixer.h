#pragma once
// Groups of sounds with their own volume in decibels, nested under a master
// group. A group's volume can be exposed under a parameter name, which the
// options menu sets: setFloat("Volume", -20).
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/time/Result.h"

namespace openride::audio {

struct MixerGroup {
  std::string name;
  /// Group it feeds into; empty for a top group.
  std::string parent;
  /// Attenuation (dB): 0 leaves the sound alone, -80 silences it, up to +20 boosts.
  float volume = 0;
  /// Name of the parameter that sets `volume`; empty when not exposed.
  std::string exposedAs;
  template <class F>
  void describe(F& f) {
    f("name", name);
    f("parent", parent);
    f("volume", volume);
    f("exposedAs", exposedAs);
  }
};

class AudioMixer : public Component {
 public:
  OPENRIDE_COMPONENT(AudioMixer)

  /// Quietest setting: at or below it the group is silent (dB).
  static constexpr float kMinDb = -80;
  static constexpr float kMaxDb = 20;

  std::vector<MixerGroup> groups{MixerGroup{"Master", "", 0, "Volume"}};

  template <class F>
  void describe(F& f) {
    f("groups", groups);
  }

  /// Sets an exposed parameter (dB, clamped to -80..20); an error when no group exposes it.
  Result<Done> setFloat(const std::string& parameter, float decibels);
  /// Reads an exposed parameter (dB); an error when no group exposes it.
  Result<float> getFloat(const std::string& parameter) const;
  /// Linear gain of a group, its parents included (1 for an unknown group).
  float gain(const std::string& group) const;

  static float decibelsToGain(float decibels);

 private:
  const MixerGroup* find(const std::string& name) const;
};

}  // namespace openride::audio
