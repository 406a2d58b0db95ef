#pragma once
// A group of alternative pieces of a bike (its seats, its tanks, ...): one of
// them shows at a time, chosen by the replicated `active` index, so every
// peer shows the same variant. Opening the group in the workshop frames the
// camera on `pivoPosition` at the given orbit.
#include <cstdint>
#include <string>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/scene/Handle.h"
#include "game/workshop/ModPiece.h"

namespace openride::workshop {

class Category : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(Category)

  /// Label of the category's entry.
  std::string categoryName;
  /// The alternatives, in list order.
  std::vector<Ref<ModPiece>> pieces;
  /// Index into `pieces` of the one shown.
  net::Replicated<std::int32_t> active{this, 0};
  /// Where the camera pivot goes while the category is open.
  Ref<SceneObject> pivoPosition;
  /// Radius and height (m) of the camera's middle orbit while it is open.
  float radius = 3;
  float height = 2.5f;

  template <class F>
  void describe(F& f) {
    f("categoryName", categoryName);
    f("pieces", pieces);
    f("active", active);
    f("pivoPosition", pivoPosition);
    f("radius", radius);
    f("height", height);
  }

  void onStart() override;
  void onDestroy() override;
  /// Shows `pieces[curr]` and hides the others.
  void OnChange(std::int32_t last, std::int32_t curr);

 private:
  int handler_ = 0;
};

}  // namespace openride::workshop
