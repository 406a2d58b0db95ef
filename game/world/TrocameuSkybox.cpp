/*
 * Counts down frame time and, when it runs out, applies the sky for the current hour. The scene
 * starts with the morning sky whatever the hour.
 */
#include "game/world/TrocameuSkybox.h"

#include <algorithm>
#include <cmath>

#include "core/time/Time.h"

namespace openride::world {

void TrocameuSkybox::onStart() {
  use(skyboxManha.get());
  tempoRestanteTroca = tempoTroca;
}

void TrocameuSkybox::onUpdate() {
  tempoRestanteTroca -= Time::delta();
  if (tempoRestanteTroca > 0) return;
  tempoRestanteTroca = tempoTroca;
  use(skyFor(hourOf(Time::now())));
}

render::Sky* TrocameuSkybox::skyFor(double hour) const {
  if (hour >= 6 && hour < 12) return skyboxManha.get();
  if (hour >= 12 && hour < 18) return skyboxTarde.get();
  return skyboxNoite.get();
}

double TrocameuSkybox::hourOf(double seconds) {
  // At 300 s, floor(300 / 24) is 12 and 300 - 288 leaves hour 12, so the afternoon sky is chosen.
  return std::clamp(seconds - std::floor(seconds / 24) * 24, 0.0, 24.0);
}

void TrocameuSkybox::use(render::Sky* sky) {
  if (sky) sky->apply();
}

}  // namespace openride::world
