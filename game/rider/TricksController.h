#pragma once
// On a child of the bike: which trick the rider has chosen, replicated so
// every copy shows the same one, and the trick objects switched to match.
#include <cstdint>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/scene/Handle.h"

namespace openride::rider {

class ManobrasMD;

class TricksController : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(TricksController)

  /// The bike's tricks, each on its own object.
  std::vector<Ref<ManobrasMD>> tricks;
  /// Index into `tricks`; -1 is no trick. The owner writes it.
  net::Replicated<std::int32_t> Active{this, -1};

  template <class F>
  void describe(F& f) {
    f("tricks", tricks);
    f("Active", Active);
  }

  void onStart() override;

  /// Switches the trick objects from `last` to `curr`, leaving the rider at rest.
  void OnChange(std::int32_t last, std::int32_t curr);

 private:
  ManobrasMD* trick(std::int32_t index) const;
};

}  // namespace openride::rider
