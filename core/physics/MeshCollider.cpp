#include "core/physics/MeshCollider.h"

namespace openride::physics {

void MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  ++meshVersion_;
}

ColliderShape MeshCollider::shape() const {
  // The backend holds a pointer to the copy, so edits in place cannot change
  // triangles under a built shape until meshChanged() says so.
  if (copiedVersion_ != meshVersion_) {
    mesh_.vertices = vertices;
    mesh_.triangles = triangles;
    copiedVersion_ = meshVersion_;
  }
  ColliderShape s = commonShape(ShapeKind::Mesh);
  s.mesh = &mesh_;
  s.meshVersion = meshVersion_;
  return s;
}

}  // namespace openride::physics
