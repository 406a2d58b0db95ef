#pragma once
// One lamp mesh of a bike's turn signals: picks the left and right signal
// materials out of its renderer's list and gives them their amber glow, so
// the signal system only has to switch their emission on and off.
#include "core/render/Material.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class SetasConfig : public Component {
 public:
  OPENRIDE_COMPONENT(SetasConfig)

  /// Index of the right-signal material among the mesh's materials; a lamp
  /// of one side only leaves the other side's index outside the list (-1).
  int setaDireitaIndex = -1;
  /// Index of the left-signal material.
  int setaEsquerdaIndex = -1;

  /// The right- and left-signal materials (set-up); null when the index is outside the list.
  render::MaterialPtr setaDireita;
  render::MaterialPtr setaEsquerda;
  /// The mesh renderer of the same object (set-up).
  Ref<render::MeshRenderer> mr;

  // Declared by the lamp's first authors and used by no operation.
  float frequency = 0.4f;
  float time = 0;
  bool left = false;
  bool right = false;

  /// Amber in the material's high-dynamic-range units: far brighter than 1,
  /// so a lit signal blooms even in daylight.
  static constexpr Color kSignalGlow{255, 150, 0, 1};

  template <class F>
  void describe(F& f) {
    f("setaDireitaIndex", setaDireitaIndex);
    f("setaEsquerdaIndex", setaEsquerdaIndex);
  }

  void onStart() override;

  /// Switches the glow of the left or the right material (either may be absent).
  void setLeftLit(bool lit) const;
  void setRightLit(bool lit) const;

 private:
  // The set-up runs from the signal system too, which may start first.
  friend class PiscaAlertaSetasSystem;
  void prepare();
  bool prepared_ = false;
};

}  // namespace openride::vehicle_fx
