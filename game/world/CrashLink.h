#pragma once
// How the world's missions reach the rider's crash component (CairdaBAKES) on
// a bike: whether the rider is thrown off, and which of the bike's bags show.
// The crash component's package fills this link in when it registers; until
// then, and on a bike without one, there is no crash component to act on and
// the missions carry on as if the rider were seated.
#include <functional>

namespace openride {
class Component;
class SceneObject;
}  // namespace openride

namespace openride::world {

struct CrashLink {
  /// Type name of the crash component as registered for the scene files.
  const char* typeName = "CairdaBAKES";
  /// Its replicated `dislodged` flag.
  std::function<bool(const Component& crash)> dislodged;
  /// Shows its `bagObject` (the delivery box) and hides its `bags`, or the reverse.
  std::function<void(Component& crash, bool carryingPackage)> showDeliveryBox;
};

/// Replaces the link (the crash component's registration calls this once).
void setCrashLink(CrashLink link);
const CrashLink& crashLink();

/// The crash component on the bike that `part` belongs to (the object or one of its parents), or none.
Component* crashComponentOf(SceneObject& part);
/// True while the crash component says the rider is off the bike; false without one.
bool riderThrownOff(const Component* crash);
/// The bike's delivery box in place of its bags, where the crash component is there to hold them.
void showDeliveryBox(Component* crash, bool carryingPackage);

}  // namespace openride::world
