#pragma once
// The bike's turn signals, hazard lights and brake light. The owner switches
// the signals with three buttons (or Q, H and E) and the brake light follows
// its brake button; the flags are replicated, and every copy flashes its own
// lamps in its own phase. At most one of left, right and hazard is on.
#include <vector>

#include "core/gui/Image.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Handle.h"
#include "game/controls/ControleCelular.h"
#include "game/rider/CairdaBAKES.h"
#include "game/vehicle_fx/SetasConfig.h"

namespace openride::vehicle_fx {

class PiscaAlertaSetasSystem : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(PiscaAlertaSetasSystem)

  /// Rear mesh of the bike that holds the brake-light material.
  Ref<render::MeshRenderer> TraseiraMesh;
  /// Right-signal, left-signal and hazard icons on the rider's screen.
  Ref<gui::Image> SetaDireita;
  Ref<gui::Image> SetaEsquerda;
  Ref<gui::Image> PiscaAlerta;
  /// The bike's signal lamps.
  std::vector<Ref<SetasConfig>> setasConfig;
  /// Index of the brake-light material among `TraseiraMesh`'s materials; -1 for no brake light.
  int luzDeFreioIndex = -1;
  /// Half period of the flashing (seconds): a full on-off cycle takes twice this.
  float frequency = 0.4f;

  /// Touch controls of the same bike (set-up, owner only): the brake button drives the brake light.
  Ref<controls::ControleCelular> mb;
  /// Crash component of the same bike (set-up): the signal buttons rest while the rider is thrown off.
  Ref<rider::CairdaBAKES> mt;

  net::Replicated<bool> piscaAlerta{this, false};
  net::Replicated<bool> left{this, false};
  net::Replicated<bool> right{this, false};
  net::Replicated<bool> luzDeFreio{this, false};

  /// Seconds since the last flash toggle.
  float time = 0;
  /// Whether the next toggle lights the lamps.
  bool Switch = true;

  static constexpr Color kHazardIconLit{1, 0, 0, 1};
  static constexpr Color kArrowIconLit{1, 150.0f / 255.0f, 0, 1};
  static constexpr Color kIconUnlit{1, 1, 1, 1};
  static constexpr Color kBrakeGlow{1, 0, 0, 1};

  template <class F>
  void describe(F& f) {
    f("TraseiraMesh", TraseiraMesh);
    f("SetaDireita", SetaDireita);
    f("SetaEsquerda", SetaEsquerda);
    f("PiscaAlerta", PiscaAlerta);
    f("setasConfig", setasConfig);
    f("luzDeFreioIndex", luzDeFreioIndex);
    f("frequency", frequency);
    f("piscaAlerta", piscaAlerta);
    f("left", left);
    f("right", right);
    f("luzDeFreio", luzDeFreio);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  /// The three signal buttons: each inverts its own flag and clears the other two.
  void ActivateSetaEsquerda();
  void ActivateSetaDireita();
  void ActivatePiscaAlerta();

  void OnChangeAny(bool last, bool curr);
  void OnLuzDeFreio(bool last, bool curr);
  /// Every signal lamp off and, on the owner's copy, the icons white.
  void Reset();
  /// Switches the glow of `TraseiraMesh`'s material at `index` (-1: nothing).
  void EnableDisableEmission(bool enable, int index);

 private:
  enum class Signal { Left, Right, Hazard };
  void activate(Signal which);
  /// One step of the flashing for the lamps of `left`, `right` or both.
  void flash(bool leftSide, bool rightSide, gui::Image* icon);
  void readKeys();
  /// The crash component's `dislodged`: the signal buttons rest while the rider is off the bike.
  bool riderThrownOff() const;
  void setIcon(gui::Image* icon, const Color& c) const;
};

}  // namespace openride::vehicle_fx
