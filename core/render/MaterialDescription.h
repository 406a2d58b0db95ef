#pragma once
// A material as a scene file writes it. Descriptions with a name describe a shared
// material: the first one met creates it, later ones with the same name use
// it. Unnamed descriptions give the renderer a material of its own.
#include <string>
#include <vector>

#include "core/math/Color.h"
#include "core/render/Material.h"

namespace openride::render {

struct MaterialFloat {
  std::string name;
  float value = 0;
  template <class F>
  void describe(F& f) {
    f("name", name);
    f("value", value);
  }
};

struct MaterialDescription {
  /// Shared material name; empty for one of the renderer's own.
  std::string name;
  Color color = Color::white();
  /// Starts with the "_EMISSION" keyword on.
  bool emission = false;
  Color emissionColor = Color::black();
  std::string texture;
  std::vector<MaterialFloat> floats;

  template <class F>
  void describe(F& f) {
    f("name", name);
    f("color", color);
    f("emission", emission);
    f("emissionColor", emissionColor);
    f("texture", texture);
    f("floats", floats);
  }

  MaterialPtr build() const;
};

/// The shared materials by name, for the life of the process (like any loaded asset).
class MaterialLibrary {
 public:
  static MaterialLibrary& instance();
  /// The shared material of this description's name, made from the description if it doesn't exist yet.
  MaterialPtr get(const MaterialDescription& description);
  MaterialPtr find(const std::string& name) const;
  void clear() { materials_.clear(); }

 private:
  std::vector<MaterialPtr> materials_;
};

}  // namespace openride::render
