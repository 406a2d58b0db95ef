#pragma once
// The workshop on a bike. `isOnShop` says this bike's rider is in the
// workshop. On the local player's bike it swaps the riding screen for the
// workshop's, turns crash detection off, holds the bike on the spot and owns
// the orbit camera; on the other bikes it hides them while either their rider
// or the local player is in the workshop.
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Handle.h"
#include "game/workshop/LocalWorkshop.h"
#include "game/workshop/PerWorld.h"

namespace openride::workshop {

class Category;

/// Moves the bike over the workshop spot, on its wheels (the spot's x and z, the bike's own height).
void moveOntoSpot(Transform& bike, const Transform& spot);

class ControleOficina : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(ControleOficina)

  /// The bike's categories, found at start among its active descendants.
  std::vector<Ref<Category>> categories;
  /// Further control overlays hidden in the workshop.
  std::vector<Ref<SceneObject>> ControllersCanvas;
  /// This bike's rider is in the workshop.
  net::Replicated<bool> isOnShop{this, false};
  /// The bike's direct children, captured at start.
  std::vector<Ref<SceneObject>> childs;
  Ref<physics::RigidBody> rb;
  /// The local player's `isOnOficina` as this copy saw it last frame.
  bool last = false;

  /// The local player's controller.
  static Ref<ControleOficina> Owner();
  /// The local bike's pivot, rig and saved camera values, and its in-workshop flag.
  static LocalWorkshop& local();

  template <class F>
  void describe(F& f) {
    f("ControllersCanvas", ControllersCanvas);
    f("isOnShop", isOnShop);
    f("last", last);
  }

  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  void OnChanged(bool last, bool curr);
  /// This copy hides the bike (its rider, or the local one, is in the workshop).
  bool childrenHidden() const { return childrenHidden_; }
  /// Middle orbit and pivot back to their values at spawn.
  static void ResetCamera();
  /// Frames a category: the pivot to `pivot`'s world position, the middle orbit to `height`, `radius`.
  static void frameCamera(SceneObject* pivot, float height, float radius);

 private:
  void ownerChanged(bool curr);
  void holdOnSpot();
  void showChildren(bool shown);
  int handler_ = 0;
  bool childrenHidden_ = false;
  static PerWorld<Ref<ControleOficina>> owner_;
  static PerWorld<LocalWorkshop> local_;
};

}  // namespace openride::workshop
