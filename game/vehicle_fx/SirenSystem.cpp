/*
 * Turns one replicated flag into sound and alternating lamps. The key or the operation flips the
 * flag, its change handler starts or stops the sounds, and the per-frame update swaps the lamps
 * while it is set. The lamp materials are made the renderer's own at start, so later switching can
 * go through the plain material list.
 */
#include "game/vehicle_fx/SirenSystem.h"

#include "core/input/Input.h"
#include "core/time/Time.h"

namespace openride::vehicle_fx {

void SirenSystem::onCreate() {
  defineOperation("StartStopSiren", &SirenSystem::StartStopSiren);
  defineOperation("ResetValues", &SirenSystem::ResetValues);
}

void SirenSystem::onStart() {
  // Own copies of the lamps, so that two vehicles made from one template flash apart.
  for (int index : {siren1Index, siren2Index}) {
    if (!sirenMesh || index < 0 || static_cast<std::size_t>(index) >= sirenMesh->materials().size()) continue;
    sirenMesh->ownMaterial(static_cast<std::size_t>(index))->setColorProperty("_EmissionColor", kLampGlow);
  }
  ResetValues();
  sirenActive.addChangeHandler([this](bool last, bool curr) { OnSirenChange(last, curr); });
}

void SirenSystem::onUpdate() {
  if (isOwner() && input::Input::keyDown(input::Key::K)) StartStopSiren();
  if (!sirenActive) return;
  time += Time::delta();
  if (time < kSwapSeconds) return;
  // Starting from false, the first swap lights lamp 1 and darkens lamp 2, and the next does the
  // reverse.
  selectedSiren = !selectedSiren;
  // The flag just flipped: true now means lamp 1 was the one to light.
  setLampLit(siren1Index, selectedSiren);
  setLampLit(siren2Index, !selectedSiren);
  // The excess is dropped, not carried over: a frame that reaches 0.45 s starts the next interval
  // at 0, and a long frame makes a single swap.
  time = 0;
}

void SirenSystem::StartStopSiren() { sirenActive = !sirenActive; }

void SirenSystem::OnSirenChange(bool, bool curr) {
  if (curr) {
    if (sirenSounds.empty()) return;
    // Both bounds are inclusive, so three sounds give 0 to 2. The empty list has to leave first,
    // because its size minus one would wrap around to a huge index.
    std::uniform_int_distribution<std::size_t> pick(0, sirenSounds.size() - 1);
    if (const Ref<audio::AudioSource>& sound = sirenSounds[pick(random_)]) sound->play();
    return;
  }
  // The pick is not remembered, so every candidate is stopped.
  for (const Ref<audio::AudioSource>& sound : sirenSounds)
    if (sound) sound->stop();
  ResetValues();
}

void SirenSystem::ResetValues() {
  setLampLit(siren1Index, false);
  setLampLit(siren2Index, false);
  time = 0;
}

void SirenSystem::setLampLit(int index, bool lit) const {
  if (!sirenMesh || index < 0 || static_cast<std::size_t>(index) >= sirenMesh->materials().size()) return;
  sirenMesh->materials()[static_cast<std::size_t>(index)]->setKeyword("_EMISSION", lit);
}

}  // namespace openride::vehicle_fx
