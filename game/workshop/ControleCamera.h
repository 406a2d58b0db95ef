#pragma once
// A reduced twin of the workshop controller kept by the camera side: its own
// in-workshop flag and its own saved orbit values. When the flag changes on
// the local bike it shows the workshop canvas, moves the bike to the spot,
// and either forces camera 1 (entering) or restores the orbit (leaving).
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Handle.h"
#include "game/workshop/LocalWorkshop.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class Category;
class ControleOficina;

class ControleCamera : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(ControleCamera)

  std::vector<Ref<Category>> categories;
  net::Replicated<bool> isOnShop{this, false};
  /// Set at start, not read.
  Ref<physics::RigidBody> rb;
  /// Not used.
  bool last = false;

  /// A workshop controller reference that nothing sets.
  static Ref<ControleOficina> Owner;
  /// This twin's own pivot, rig, saved values and flag (apart from the workshop controller's).
  static LocalWorkshop& local();

  template <class F>
  void describe(F& f) {
    f("isOnShop", isOnShop);
  }

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  void OnChanged(bool last, bool curr);
  static void ResetCamera();

 private:
  int handler_ = 0;
  static PerWorld<LocalWorkshop> local_;
};

}  // namespace openride::workshop
