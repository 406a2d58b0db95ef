/*
 * Fills the material list at creation and fetches the mesh only when it is asked for.
 */
#include "core/render/MeshRenderer.h"

namespace openride::render {

void MeshRenderer::onCreate() {
  if (!materials_.empty()) return;  // code set them before creation
  for (const MaterialDescription& description : materialDescriptions) materials_.push_back(MaterialLibrary::instance().get(description));
  if (materials_.empty()) materials_.push_back(std::make_shared<Material>());
}

MaterialPtr MeshRenderer::ownMaterial(std::size_t index) {
  if (index >= materials_.size()) return nullptr;
  // Only this slot is repointed, so other renderers sharing the old material keep it.
  materials_[index] = std::make_shared<Material>(*materials_[index]);
  return materials_[index];
}

MeshPtr MeshRenderer::meshData() const {
  // The remembered name catches a later change of `mesh`.
  if (!mesh_ || meshName_ != mesh) {
    mesh_ = MeshLibrary::instance().get(mesh);
    meshName_ = mesh;
  }
  return mesh_;
}

}  // namespace openride::render
