#pragma once
// The button on a bike's unlock panel: unlocks the bike on display and opens
// the panel's page.
#include <string>

#include "core/scene/Component.h"

namespace openride::economy {

class Link : public Component {
 public:
  OPENRIDE_COMPONENT(Link)

  /// The page the panel opens (set in the scene).
  std::string LinkToOpen;

  template <class F>
  void describe(F& f) {
    f("LinkToOpen", LinkToOpen);
  }

  void onCreate() override { defineOperation("UnlockMoto", &Link::UnlockMoto); }
  /// Calls UnlockMoto(LinkToOpen) on the scene's carousel, if it has one.
  void UnlockMoto();
};

}  // namespace openride::economy
