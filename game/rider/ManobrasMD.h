#pragma once
// One trick, on its own child object of the bike, active only while chosen.
// It plays no clip: the bike's pitch becomes a progress from 0 to 1, and
// while that is above 0 the trick's limb targets sit on fixed poses on the
// bike, their constraints blend in with the progress, a foot may be pressed
// onto the road, and the handlebar may be turned by the trick itself.
#include <vector>

#include "core/net/NetComponent.h"
#include "core/reflect/EnumNames.h"
#include "core/scene/Handle.h"
#include "game/bike/fisicaBIKES.h"
#include "game/rider/TrickLimb.h"

namespace openride::rider {

class CairdaBAKES;
class MotoAnimController;
class MotoProceduralIKHandler;

/// How the pitch becomes progress.
enum class Mode {
  WheelieAngle = 0,  // follows the pitch between `start` and `end`
  AfterValue = 1,    // ramps up at 3 per second while the pitch is at least `start`, down otherwise
};
constexpr EnumNames<Mode, 2> describeEnum(Mode) {
  return {{{Mode::WheelieAngle, "WheelieAngle"}, {Mode::AfterValue, "AfterValue"}}};
}

class ManobrasMD : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(ManobrasMD)

  // --- found when created --------------------------------------------------------
  Ref<MotoAnimController> mAnim;
  Ref<MotoProceduralIKHandler> mIK;
  Ref<bike::fisicaBIKES> mt;
  Ref<CairdaBAKES> ms;

  // --- scene-set -----------------------------------------------------------------
  Mode mode = Mode::WheelieAngle;
  std::vector<Limb> limbs;
  /// Pitch bounds of the trick (degrees).
  float start = 0;
  float end = 0;
  /// The trick turns the handlebar itself, up to this many degrees at full progress.
  bool willDisableHandles = false;
  float handleRotationWhenDisabled = 0;

  // --- state ------------------------------------------------------------------------
  float progress = 0;
  /// The pose is applied.
  bool onTrick = false;
  /// Progress was above 0 at the end of the previous frame.
  bool last = false;

  template <class F>
  void describe(F& f) {
    f("mode", mode);
    f("limbs", limbs);
    f("start", start);
    f("end", end);
    f("willDisableHandles", willDisableHandles);
    f("handleRotationWhenDisabled", handleRotationWhenDisabled);
    f("progress", progress);
    f("onTrick", onTrick);
  }

  void onCreate() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onDisable() override;

  /// Puts the limbs on the trick's poses.
  void StartAnimation();
  /// Puts them back where they were before.
  void StopAnimation();

 private:
  /// Finds the bike's parts and records the limbs' rest poses, once.
  void findParts();
  void advanceProgress(float wheelieAngle);
  void pressOntoGround(Limb& limb);
  bool found_ = false;
};

}  // namespace openride::rider
