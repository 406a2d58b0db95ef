/*
 * Flashes the turn signals and switches the brake light from replicated flags. On the owner's copy
 * a key press goes through activate, which rewrites the three signal flags together. On each copy
 * onUpdate hands the signal that is on to flash, which steps lamps and icons, and change handlers
 * darken them when a flag drops. The fields time and Switch are local and shared by the three
 * signals, which works because at most one signal is on.
 */
#include "game/vehicle_fx/PiscaAlertaSetasSystem.h"

#include "core/input/Input.h"
#include "core/scene/SceneObject.h"
#include "core/time/Time.h"

namespace openride::vehicle_fx {

void PiscaAlertaSetasSystem::onCreate() {
  defineOperation("ActivateSetaEsquerda", &PiscaAlertaSetasSystem::ActivateSetaEsquerda);
  defineOperation("ActivateSetaDireita", &PiscaAlertaSetasSystem::ActivateSetaDireita);
  defineOperation("ActivatePiscaAlerta", &PiscaAlertaSetasSystem::ActivatePiscaAlerta);
  defineOperation("Reset", &PiscaAlertaSetasSystem::Reset);
}

void PiscaAlertaSetasSystem::onStart() {
  // The touch controls sit on the bike root or on a child of it, as the riding maps place them.
  if (isOwner()) mb = Ref<controls::ControleCelular>(object().componentInSubtree<controls::ControleCelular>());
  mt = Ref<rider::CairdaBAKES>(object().component<rider::CairdaBAKES>());
  // Lamps may start after this component; they must have their materials before the first Reset.
  for (const Ref<SetasConfig>& lamp : setasConfig)
    if (lamp) lamp->prepare();
  if (luzDeFreioIndex != -1) {
    // The glow colour is set once here; later switching touches only the _EMISSION keyword. An
    // index outside the material list is skipped.
    if (TraseiraMesh && luzDeFreioIndex >= 0 &&
        static_cast<std::size_t>(luzDeFreioIndex) < TraseiraMesh->materials().size())
      TraseiraMesh->ownMaterial(static_cast<std::size_t>(luzDeFreioIndex))->setColorProperty("_EmissionColor", kBrakeGlow);
    luzDeFreio.addChangeHandler([this](bool last, bool curr) { OnLuzDeFreio(last, curr); });
    // The handler acts on changes, so the dark starting state is set by hand.
    EnableDisableEmission(false, luzDeFreioIndex);
  }
  auto any = [this](bool last, bool curr) { OnChangeAny(last, curr); };
  piscaAlerta.addChangeHandler(any);
  left.addChangeHandler(any);
  right.addChangeHandler(any);
}

void PiscaAlertaSetasSystem::onUpdate() {
  if (isOwner()) readKeys();
  if (piscaAlerta) flash(true, true, PiscaAlerta.get());
  if (left) flash(true, false, SetaEsquerda.get());
  if (right) flash(false, true, SetaDireita.get());
  // A bike ridden without touch controls (a script, a test) keeps whatever brake light it was given.
  if (isOwner() && mb && mb->backward) luzDeFreio = mb->backward->buttonPressed == -1;
}

void PiscaAlertaSetasSystem::readKeys() {
  using input::Input;
  if (Input::keyDown(input::Key::Q)) ActivateSetaEsquerda();
  if (Input::keyDown(input::Key::E)) ActivateSetaDireita();
  if (Input::keyDown(input::Key::H)) ActivatePiscaAlerta();
}

void PiscaAlertaSetasSystem::flash(bool leftSide, bool rightSide, gui::Image* icon) {
  time += Time::delta();
  // Time past the half period is dropped, not carried over: with frequency 0.4 and frames of 0.25
  // s, the toggle comes at 0.5 s and counting restarts from 0.
  if (time < frequency) return;
  const bool lit = Switch;
  if (leftSide && rightSide) {
    // Hazard: the red hazard icon with both arrows.
    setIcon(icon, lit ? kHazardIconLit : kIconUnlit);
    setIcon(SetaEsquerda.get(), lit ? kArrowIconLit : kIconUnlit);
    setIcon(SetaDireita.get(), lit ? kArrowIconLit : kIconUnlit);
  } else {
    setIcon(icon, lit ? kArrowIconLit : kIconUnlit);
  }
  for (const Ref<SetasConfig>& lamp : setasConfig) {
    if (!lamp) continue;
    if (leftSide) lamp->setLeftLit(lit);
    if (rightSide) lamp->setRightLit(lit);
  }
  time = 0;
  Switch = !Switch;
}

void PiscaAlertaSetasSystem::ActivateSetaEsquerda() { activate(Signal::Left); }
void PiscaAlertaSetasSystem::ActivateSetaDireita() { activate(Signal::Right); }
void PiscaAlertaSetasSystem::ActivatePiscaAlerta() { activate(Signal::Hazard); }

void PiscaAlertaSetasSystem::activate(Signal which) {
  // Only switching is blocked: a signal already on keeps flashing after a fall.
  if (riderThrownOff()) return;
  // The old values are read before any flag is written. With hazard on, pressing left gives left
  // on and hazard off; pressing left again leaves all three off.
  const bool wasLeft = left, wasRight = right, wasHazard = piscaAlerta;
  left = which == Signal::Left && !wasLeft;
  right = which == Signal::Right && !wasRight;
  piscaAlerta = which == Signal::Hazard && !wasHazard;
  time = 0;
  // The first step after a press lights the lamps, one half period later; Reset keeps them dark
  // until then.
  Switch = true;
  Reset();
}

void PiscaAlertaSetasSystem::OnChangeAny(bool, bool curr) {
  // The activate method resets only the copy it runs on; this handler darkens lamps left lit on
  // the others when a signal ends.
  if (!curr) Reset();
}

void PiscaAlertaSetasSystem::OnLuzDeFreio(bool, bool curr) { EnableDisableEmission(curr, luzDeFreioIndex); }

void PiscaAlertaSetasSystem::Reset() {
  setIcon(SetaDireita.get(), kIconUnlit);
  setIcon(SetaEsquerda.get(), kIconUnlit);
  setIcon(PiscaAlerta.get(), kIconUnlit);
  for (const Ref<SetasConfig>& lamp : setasConfig) {
    if (!lamp) continue;
    lamp->setRightLit(false);
    lamp->setLeftLit(false);
  }
}

void PiscaAlertaSetasSystem::EnableDisableEmission(bool enable, int index) {
  if (index == -1 || !TraseiraMesh) return;
  if (index < 0 || static_cast<std::size_t>(index) >= TraseiraMesh->materials().size()) return;
  TraseiraMesh->materials()[static_cast<std::size_t>(index)]->setKeyword("_EMISSION", enable);
}

bool PiscaAlertaSetasSystem::riderThrownOff() const { return mt && mt->dislodged; }

void PiscaAlertaSetasSystem::setIcon(gui::Image* icon, const Color& c) const {
  // The icons are on the rider's screen, which only the owner's copy keeps.
  if (icon && isOwner()) icon->setColor(c);
}

}  // namespace openride::vehicle_fx
