/*
 * Gathers static colliders into one vertex list and one index list. collect() walks the engine's
 * colliders, skips those navigation ignores and appends the rest; addBox() serves boxes, spheres
 * and capsules, while meshes are copied triangle by triangle. Because the shapes share both lists,
 * each notes the vertex count before adding its own and offsets its indices by it.
 */
#include "core/nav/NavGeometry.h"

#include "core/physics/Collider.h"
#include "core/physics/RigidBody.h"
#include "core/scene/Engine.h"

namespace openride::nav {

namespace {

void addBox(NavGeometry& g, const Transform& t, const Vec3& center, const Vec3& size) {
  const int base = static_cast<int>(g.vertices.size());
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick the x, y and z side, so i = 5 gives (0.5, -0.5, 0.5). The face
    // table below depends on this numbering.
    const Vec3 corner{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
    g.vertices.push_back(t.toWorldPoint(center + Vec3::scale(corner, size)));
  }
  // Faces counter-clockwise seen from outside (y up, x right, z forward).
  static const int faces[12][3] = {{2, 6, 7}, {2, 7, 3}, {0, 1, 5}, {0, 5, 4}, {0, 4, 6}, {0, 6, 2},
                                   {1, 3, 7}, {1, 7, 5}, {0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}};
  for (const auto& f : faces) {
    g.triangles.push_back(base + f[0]);
    g.triangles.push_back(base + f[1]);
    g.triangles.push_back(base + f[2]);
  }
}

}  // namespace

NavGeometry NavGeometry::collect(const Engine& engine) {
  NavGeometry g;
  for (Collider* c : engine.findAll<Collider>()) {
    if (!c->isLive() || c->isTrigger || c->attachedRigidBody()) continue;
    const physics::ColliderShape s = c->shape();
    const Transform& t = c->transform();
    switch (s.kind) {
      case physics::ShapeKind::Box: addBox(g, t, s.center, s.size); break;
      case physics::ShapeKind::Sphere: addBox(g, t, s.center, Vec3::one() * (2 * s.radius)); break;
      case physics::ShapeKind::Capsule: {
        Vec3 size = Vec3::one() * (2 * s.radius);
        // Along its axis a capsule measures its height, not its diameter; an axis outside 0 to 2
        // counts as y. Radius 0.5, height 2 and axis 1 give a 1 by 2 by 1 box.
        size[s.direction < 0 || s.direction > 2 ? 1 : s.direction] = s.height;
        addBox(g, t, s.center, size);
        break;
      }
      case physics::ShapeKind::Mesh: {
        if (!s.mesh) break;
        const int base = static_cast<int>(g.vertices.size());
        const int n = static_cast<int>(s.mesh->vertices.size());
        for (const Vec3& v : s.mesh->vertices) g.vertices.push_back(t.toWorldPoint(v));
        const auto& idx = s.mesh->triangles;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
          // Indices are checked against the mesh's own vertex count, before the offset; a bad
          // triangle is dropped and the others stay.
          if (idx[i] < 0 || idx[i + 1] < 0 || idx[i + 2] < 0 || idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n)
            continue;
          for (int k = 0; k < 3; ++k) g.triangles.push_back(base + idx[i + k]);
        }
        break;
      }
    }
  }
  return g;
}

}  // namespace openride::nav
