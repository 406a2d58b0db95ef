#pragma once
// One paint slot of a piece: which entry of the piece's material list it
// paints, and whether the piece has it at all.
#include <cstdint>
#include <string>

#include "core/render/Material.h"

namespace openride::workshop {

struct MaterialWithName {
  /// The piece's own copy of the slot's material; filled when the piece starts.
  render::MaterialPtr material;
  /// "Primary" or "Secondary", set when the piece starts.
  std::string name;
  /// Entry of the renderer's material list this slot paints.
  std::int32_t index = 0;
  /// The piece has this slot.
  bool enabled = false;

  template <class F>
  void describe(F& f) {
    f("index", index);
    f("enabled", enabled);
  }
};

}  // namespace openride::workshop
