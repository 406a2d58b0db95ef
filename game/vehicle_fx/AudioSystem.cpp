/*
 * Turns the owner's buttons into replicated flags, then lets each copy start and stop its own four
 * sources to match. The order within a frame matters: buttons are read first, then throttle, cut
 * and idle act on the flags, so the cut can silence a slowing-down sound the throttle step has
 * just started. A thrown-off rider stops all four sounds and skips those three steps.
 */
#include "game/vehicle_fx/AudioSystem.h"

#include <utility>

namespace openride::vehicle_fx {
namespace {

bool playing(const Ref<audio::AudioSource>& s) { return s && s->isPlaying(); }
void play(const Ref<audio::AudioSource>& s) {
  if (s) s->play();
}
void stop(const Ref<audio::AudioSource>& s) {
  if (s) s->stop();
}
// A missing button reads as 0, which is released.
int pressed(const Ref<controls::MobileButtonHandler>& b) { return b ? b->buttonPressed : 0; }

}  // namespace

void AudioSystem::onStart() {
  mt = Ref<rider::CairdaBAKES>(componentInParents<rider::CairdaBAKES>());
  if (!isOwner()) return;
  // A bike spawned from a template takes the rider's screen buttons the scene names.
  for (auto [button, name] : {std::pair{&forwardBtn, kThrottleButton}, std::pair{&corteBtn, kCutButton},
                              std::pair{&wheelieBtn, kWheelieButton}})
    if (!*button) *button = Ref<controls::MobileButtonHandler>(controls::buttonNamed(name));
}

void AudioSystem::onUpdate() {
  if (isOwner()) readButtons();
  if (riderThrownOff()) {
    stop(acelerando);
    stop(parado);
    stop(reduzindo);
    stop(corte);
    return;
  }
  followThrottle();
  followCut();
  followIdle();
}

void AudioSystem::readButtons() {
  // A flag changes only on a reading that says so; any other value (-1) leaves it as it was.
  const int throttle = pressed(forwardBtn), wheelie = pressed(wheelieBtn);
  if (throttle == 1 || wheelie == 1) isFPressed = true;
  else if (throttle == 0 && wheelie == 0) isFPressed = false;
  const int cut = pressed(corteBtn);
  if (cut == 1) isCPressed = true;
  else if (cut == 0) isCPressed = false;
  // The sounds are sampled before this frame's changes, so idle follows later: after the throttle
  // is let go it waits until reduzindo has ended.
  temp = !playing(corte) && !playing(acelerando) && !playing(reduzindo);
}

void AudioSystem::followThrottle() {
  // The cut test keeps the throttle from starting its sound again under the burst.
  if (isFPressed && !playing(acelerando) && !isCPressed) {
    stop(reduzindo);
    play(acelerando);
  } else if (!isFPressed && playing(acelerando)) {
    play(reduzindo);
    stop(acelerando);
  }
}

void AudioSystem::followCut() {
  if (isCPressed && !playing(corte)) {
    play(corte);
    stop(acelerando);
    stop(reduzindo);
    stop(parado);
  } else if (!isCPressed && playing(corte)) {
    // With the throttle still held when the cut ends, acceleration resumes without a new press.
    if (isFPressed) play(acelerando);
    stop(corte);
  }
}

void AudioSystem::followIdle() {
  if (temp && !playing(parado)) play(parado);
  else if (!temp && playing(parado)) stop(parado);
}

bool AudioSystem::riderThrownOff() const { return mt && mt->dislodged; }

}  // namespace openride::vehicle_fx
