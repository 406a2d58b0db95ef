#pragma once
// Static triangle geometry of the world (roads, buildings, ramps). On an object
// with a dynamic body it is ignored, with a warning: moving triangle soups make
// unreliable contacts.
#include <vector>

#include "core/physics/Collider.h"

namespace openride::physics {

class MeshCollider : public Collider {
 public:
  OPENRIDE_COMPONENT(MeshCollider)

  /// Vertices in the object's frame (metres).
  std::vector<Vec3> vertices;
  /// Three vertex indices per triangle.
  std::vector<int> triangles;

  template <class F>
  void describe(F& f) {
    describeCommon(f);
    f("vertices", vertices);
    f("triangles", triangles);
  }

  /// Replaces the triangles; the world rebuilds the shape at the next step.
  void setMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);
  /// Call after editing `vertices` or `triangles` in place.
  void meshChanged() { ++meshVersion_; }

  ColliderShape shape() const override;

 private:
  mutable TriangleMesh mesh_;
  std::uint64_t meshVersion_ = 1;
  mutable std::uint64_t copiedVersion_ = 0;
};

}  // namespace openride::physics
