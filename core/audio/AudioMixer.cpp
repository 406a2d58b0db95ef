/*
 * Keeps volumes in decibels and converts them to linear gain on request, multiplying a group's
 * gain by those of its ancestors. Names are searched in list order, so the first of two equal
 * names wins.
 */
#include "core/audio/AudioMixer.h"

#include <cmath>

#include "core/math/MathUtil.h"

namespace openride::audio {

// -20 dB gives 0.1; the floor gives exactly 0 where the formula would leave 0.0001.
float AudioMixer::decibelsToGain(float db) { return db <= kMinDb ? 0.f : std::pow(10.f, db / 20.f); }

const MixerGroup* AudioMixer::find(const std::string& name) const {
  for (const MixerGroup& g : groups) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

namespace {

Error unknownParameter(const std::string& parameter) {
  return Error{"audio", "audio mixer: no exposed parameter `" + parameter + "`"};
}

}  // namespace

Result<Done> AudioMixer::setFloat(const std::string& parameter, float db) {
  bool any = false;
  for (MixerGroup& g : groups) {
    if (g.exposedAs == parameter) {
      // NaN leaves the volume unchanged but still counts as a match, so the call succeeds.
      g.volume = std::isnan(db) ? g.volume : math::clamp(db, kMinDb, kMaxDb);
      any = true;
    }
  }
  if (!any) return unknownParameter(parameter);
  return Result<Done>::success();
}

Result<float> AudioMixer::getFloat(const std::string& parameter) const {
  for (const MixerGroup& g : groups) {
    if (g.exposedAs == parameter) return g.volume;
  }
  return unknownParameter(parameter);
}

float AudioMixer::gain(const std::string& group) const {
  float out = 1;
  const MixerGroup* g = find(group);
  // A parent chain longer than the group list has a loop in it: stop there.
  for (std::size_t steps = 0; g && steps <= groups.size(); ++steps) {
    out *= decibelsToGain(g->volume);
    // A parent name that matches no group ends the chain, as an empty one does.
    g = g->parent.empty() ? nullptr : find(g->parent);
  }
  return out;
}

}  // namespace openride::audio
