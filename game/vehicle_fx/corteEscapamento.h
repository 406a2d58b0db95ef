#pragma once
// The exhaust heating up under the rev cut: held for five seconds it glows
// red and smokes, ten seconds later it cools and the cycle starts again.
// Something in the scene calls `esquentandoEscapamento` every frame the cut
// is held and `resetEscape` when it is let go (on the bikes: CutHeatsExhaust).
#include "core/render/MaterialDescription.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class corteEscapamento : public Component {
 public:
  OPENRIDE_COMPONENT(corteEscapamento)

  /// The exhaust mesh; tagged "InvertMaterial" when its exhaust is its second material.
  Ref<SceneObject> escapamento;
  /// Normal and glowing exhaust materials.
  render::MaterialDescription mat1;
  render::MaterialDescription mat2;
  /// Seconds of rev cut counted so far.
  float countCorteGiro = 0;
  /// Set when a heat cycle ends; not read.
  bool recuperarMoto = false;
  /// Not read.
  float colorRed = 50;
  /// Particles on; not read.
  bool particActive = false;
  /// Calls made inside the glowing window.
  int count = 0;
  /// The exhaust's smoke.
  Ref<SceneObject> particle;
  /// Seconds of cut after which the exhaust glows, and at which the glow ends and the count restarts.
  int inicioAquecimento = 5;
  int fimAquecimento = 15;

  /// Red in the material's high-dynamic-range units.
  static constexpr Color kGlow{100, 0, 0, 100};

  template <class F>
  void describe(F& f) {
    f("escapamento", escapamento);
    f("mat1", mat1);
    f("mat2", mat2);
    f("particle", particle);
    f("inicioAquecimento", inicioAquecimento);
    f("fimAquecimento", fimAquecimento);
  }

  /// One frame of heat.
  void esquentandoEscapamento();
  /// Cools the exhaust at once.
  void resetEscape();

  /// The materials the two descriptions name, made on first use.
  render::MaterialPtr normalMaterial() {
    prepareMaterials();
    return normal_;
  }
  render::MaterialPtr glowingMaterial() {
    prepareMaterials();
    return glowing_;
  }

 private:
  void prepareMaterials();
  void setExhaustMaterial(const render::MaterialPtr& m) const;
  void showParticle(bool shown) const;
  render::MaterialPtr normal_;
  render::MaterialPtr glowing_;
};

}  // namespace openride::vehicle_fx
