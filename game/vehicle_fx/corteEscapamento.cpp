/*
 * Adds up frame time while it is being called and swaps one slot of the exhaust's material list at
 * two thresholds. Both the heating step and the reset fetch the materials first, then go through
 * the same slot and particle helpers.
 */
#include "game/vehicle_fx/corteEscapamento.h"

#include "core/render/MeshRenderer.h"
#include "core/scene/SceneObject.h"
#include "core/time/Time.h"

namespace openride::vehicle_fx {

void corteEscapamento::prepareMaterials() {
  if (normal_) return;
  // Named descriptions are the scene's shared materials: the normal one is the very material the exhaust starts with.
  normal_ = render::MaterialLibrary::instance().get(mat1);
  glowing_ = render::MaterialLibrary::instance().get(mat2);
}

void corteEscapamento::esquentandoEscapamento() {
  prepareMaterials();
  countCorteGiro += Time::delta();
  // The window is half open: with the defaults 5 and 15, a count of 5.0 glows and 14.9 still does,
  // while 15.0 falls to the branch below, which sets the count to zero, so another 5 s must pass
  // before the next glow.
  if (countCorteGiro >= static_cast<float>(inicioAquecimento) && countCorteGiro < static_cast<float>(fimAquecimento)) {
    glowing_->setColorProperty("_EmissionColor", kGlow);
    setExhaustMaterial(glowing_);
    particActive = true;
    if (count == 0) showParticle(true);
    ++count;
  }
  if (countCorteGiro >= static_cast<float>(fimAquecimento)) {
    setExhaustMaterial(normal_);
    recuperarMoto = true;
    count = 0;
    particActive = false;
    showParticle(false);
    countCorteGiro = 0;
  }
}

void corteEscapamento::resetEscape() {
  prepareMaterials();
  setExhaustMaterial(normal_);
  showParticle(false);
  countCorteGiro = 0;
}

void corteEscapamento::setExhaustMaterial(const render::MaterialPtr& m) const {
  render::MeshRenderer* renderer = escapamento ? escapamento->component<render::MeshRenderer>() : nullptr;
  if (!renderer) return;
  const std::size_t slot = escapamento->hasTag("InvertMaterial") ? 1 : 0;
  // A copy of the whole list is edited and handed back, so the other slots keep their materials.
  std::vector<render::MaterialPtr> list = renderer->materials();
  // A tagged exhaust with a single material asks for slot 1 of a list of size 1 and is left as it
  // is.
  if (slot >= list.size()) return;
  list[slot] = m;
  renderer->setMaterials(std::move(list));
}

void corteEscapamento::showParticle(bool shown) const {
  if (particle) particle->setActive(shown);
}

}  // namespace openride::vehicle_fx
