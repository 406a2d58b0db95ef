/*
 * Looks up two slots of the object's mesh renderer once, tints both materials, and from then on
 * only toggles their emission keyword.
 */
#include "game/vehicle_fx/SetasConfig.h"

#include "core/scene/SceneObject.h"

namespace openride::vehicle_fx {
namespace {

// The renderer's own copy, so that two copies of the same bike flash apart.
render::MaterialPtr materialAt(render::MeshRenderer& mr, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= mr.materials().size()) return nullptr;
  return mr.ownMaterial(static_cast<std::size_t>(index));
}

void setLit(const render::MaterialPtr& m, bool lit) {
  if (m) m->setKeyword("_EMISSION", lit);
}

}  // namespace

void SetasConfig::onStart() { prepare(); }

void SetasConfig::prepare() {
  if (prepared_) return;
  // Set before the renderer lookup, so an object without a renderer is not tried again; both
  // materials then stay null and setLit skips them.
  prepared_ = true;
  mr = Ref<render::MeshRenderer>(object().component<render::MeshRenderer>());
  if (!mr) return;
  setaDireita = materialAt(*mr, setaDireitaIndex);
  // With both indices at 2, both handles share one material, and whichever side is switched last
  // decides its glow.
  setaEsquerda = setaEsquerdaIndex == setaDireitaIndex ? setaDireita : materialAt(*mr, setaEsquerdaIndex);
  if (setaEsquerda) setaEsquerda->setColorProperty("_EmissionColor", kSignalGlow);
  if (setaDireita) setaDireita->setColorProperty("_EmissionColor", kSignalGlow);
}

void SetasConfig::setLeftLit(bool lit) const { setLit(setaEsquerda, lit); }
void SetasConfig::setRightLit(bool lit) const { setLit(setaDireita, lit); }

}  // namespace openride::vehicle_fx
