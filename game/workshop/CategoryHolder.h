#pragma once
// A category entry of the workshop list: frames the camera on its category
// and opens the category's pieces.
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::workshop {

class Category;

class CategoryHolder : public Component {
 public:
  OPENRIDE_COMPONENT(CategoryHolder)

  /// The category this entry opens; set when the entry is made.
  Ref<workshop::Category> Category;

  void onCreate() override;
  /// The entry's button.
  void GetPieces();
};

}  // namespace openride::workshop
