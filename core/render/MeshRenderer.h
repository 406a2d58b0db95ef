#pragma once
// Draws a mesh on its object with a list of materials. The list can be read,
// changed and written back; materials are shared, so changing one changes
// every renderer that uses it (take an own copy with ownMaterial).
#include <string>
#include <vector>

#include "core/render/MaterialDescription.h"
#include "core/render/Mesh.h"
#include "core/scene/Component.h"

namespace openride::render {

class MeshRenderer : public Component {
 public:
  OPENRIDE_COMPONENT(MeshRenderer)

  /// "box", "cylinder", "sphere", "capsule", "torus", "plane", or an OBJ file under the content folder.
  std::string mesh = "box";
  /// The materials as the scene sets them; turned into materials at creation.
  std::vector<MaterialDescription> materialDescriptions;
  bool castShadows = true;
  bool receiveShadows = true;

  template <class F>
  void describe(F& f) {
    f("mesh", mesh);
    f("materials", materialDescriptions);
    f("castShadows", castShadows);
    f("receiveShadows", receiveShadows);
  }

  void onCreate() override;

  const std::vector<MaterialPtr>& materials() const { return materials_; }
  void setMaterials(std::vector<MaterialPtr> m) { materials_ = std::move(m); }
  /// The first material (null when there is none).
  MaterialPtr firstMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
  /// Makes material `index` this renderer's own copy and returns it.
  MaterialPtr ownMaterial(std::size_t index = 0);

  /// The mesh drawn (null when the name is unknown).
  MeshPtr meshData() const;

 private:
  std::vector<MaterialPtr> materials_;
  mutable MeshPtr mesh_;
  mutable std::string meshName_;
};

}  // namespace openride::render
