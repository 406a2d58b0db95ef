#pragma once
// Client-authoritative transform synchroniser: the owner's copy sends its
// object's pose on the unreliable channel whenever it moved by more than the
// state's tolerances; every other copy glides towards the newest pose it got.
#include "core/net/NetComponent.h"
#include "core/net/NetTransformState.h"
#include "core/net/Replicated.h"

namespace openride::net {

class NetTransform : public NetComponent {
 public:
  OPENRIDE_COMPONENT(NetTransform)

  /// How fast a copy closes the gap to the newest pose (1/s): 15 covers ~95 % in 0.2 s.
  float followRate = 15;
  /// Gap beyond which a copy jumps instead of gliding (metres): a respawn, not a move.
  float snapDistance = 10;
  /// Copies glide when true, jump to each pose when false.
  bool interpolate = true;

  template <class F> void describe(F& f) {
    f("followRate", followRate);
    f("snapDistance", snapDistance);
    f("interpolate", interpolate);
  }

  Replicated<NetTransformState> state{this, NetTransformState{}, NetPermission::Everyone, NetPermission::Owner,
                                      Channel::Unreliable};

  void onCreate() override;
  void onUpdate() override;
  void onLateUpdate() override;

  /// The pose of this object as the state records it.
  NetTransformState capture() const;

 private:
  void apply(const NetTransformState& s);
  bool hasTarget_ = false;
};

}  // namespace openride::net
