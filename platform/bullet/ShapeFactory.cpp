/*
 * Turns a collider description and its object's scale into a Bullet shape, along with the volume
 * and per-kilogram inertia that go with it. buildShape picks a builder by kind, and each builder
 * folds the scale into the dimensions, so the shape comes out centred on its own origin with
 * nothing left to scale. shapeContains asks the reverse question of a finished primitive, working
 * only from the sizes Bullet stores.
 */
#include "platform/bullet/ShapeFactory.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "core/math/MathUtil.h"
#include "platform/bullet/BulletConvert.h"

namespace openride::bullet {

namespace {

// 1 mm: nothing in the game is thinner, and Bullet misbehaves at zero size.
constexpr float kMinExtent = 0.001f;

Vec3 absScale(const Vec3& s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

BuiltShape box(const physics::ColliderShape& s, const Vec3& scale) {
  Vec3 half = Vec3::scale(absScale(s.size), absScale(scale)) * 0.5f;
  // Clamped per axis, so a flat box keeps a thickness: size (1, 0, 1) at scale 1 gives halves
  // (0.5, 0.001, 0.5) and a volume of 0.002.
  half = {std::max(half.x, kMinExtent), std::max(half.y, kMinExtent), std::max(half.z, kMinExtent)};
  BuiltShape out;
  auto shape = std::make_unique<btBoxShape>(toBt(half));
  // Bullet's default 4 cm margin rounds small boxes; keep it below a fifth of the smallest half size.
  shape->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.2f));
  out.shape = std::move(shape);
  const Vec3 full = half * 2;
  out.volume = full.x * full.y * full.z;
  out.unitInertia = Vec3{full.y * full.y + full.z * full.z, full.x * full.x + full.z * full.z,
                         full.x * full.x + full.y * full.y} / 12.0f;
  return out;
}

BuiltShape sphere(const physics::ColliderShape& s, const Vec3& scale) {
  const Vec3 a = absScale(scale);
  // A Bullet sphere has one radius, so the largest axis wins under uneven scale: radius 0.5 at
  // scale (1, 2, 1) becomes 1.
  const float r = std::max(std::fabs(s.radius) * std::max({a.x, a.y, a.z}), kMinExtent);
  BuiltShape out;
  out.shape = std::make_unique<btSphereShape>(r);
  out.volume = 4.0f / 3.0f * math::kPi * r * r * r;
  out.unitInertia = Vec3::one() * (0.4f * r * r);
  return out;
}

BuiltShape capsule(const physics::ColliderShape& s, const Vec3& scale) {
  const Vec3 a = absScale(scale);
  const int axis = math::clamp(s.direction, 0, 2);
  const float along = a[axis];
  const float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
  const float r = std::max(std::fabs(s.radius) * across, kMinExtent);
  // The height runs from tip to tip and never drops below the two caps: radius 0.5 with height 0.6
  // becomes height 1 and cylinder 0, in effect a sphere.
  const float height = std::max(std::fabs(s.height) * along, 2 * r);
  const float cylinder = height - 2 * r;
  BuiltShape out;
  if (axis == 0) out.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
  else if (axis == 1) out.shape = std::make_unique<btCapsuleShape>(r, cylinder);
  else out.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
  out.volume = math::kPi * r * r * cylinder + 4.0f / 3.0f * math::kPi * r * r * r;
  // A solid cylinder of the full height: close enough for a capsule's feel.
  const float axial = 0.5f * r * r;
  const float lateral = (3 * r * r + height * height) / 12.0f;
  Vec3 inertia = Vec3::one() * lateral;
  inertia[axis] = axial;
  out.unitInertia = inertia;
  return out;
}

BuiltShape mesh(const physics::ColliderShape& s, const Vec3& scale) {
  BuiltShape out;
  if (!s.mesh || s.mesh->triangles.size() < 3) return out;
  const auto& verts = s.mesh->vertices;
  auto tris = std::make_unique<btTriangleMesh>();
  const auto& idx = s.mesh->triangles;
  const int n = static_cast<int>(verts.size());
  for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
    // A bad index drops only its own triangle; the rest of the mesh is still built.
    if (idx[i] < 0 || idx[i + 1] < 0 || idx[i + 2] < 0 || idx[i] >= n || idx[i + 1] >= n || idx[i + 2] >= n)
      continue;
    // The centre comes off before scaling, so it is in unscaled units. The scale keeps its sign
    // here, unlike in the primitives, so a negative axis mirrors the mesh.
    tris->addTriangle(toBt(Vec3::scale(verts[idx[i]] - s.center, scale)),
                      toBt(Vec3::scale(verts[idx[i + 1]] - s.center, scale)),
                      toBt(Vec3::scale(verts[idx[i + 2]] - s.center, scale)));
  }
  if (tris->getNumTriangles() == 0) return out;
  // The shape points at the triangle storage without copying it, so the storage has to stay alive
  // while the shape is in use; moving the unique_ptr leaves its address unchanged.
  out.shape = std::make_unique<btBvhTriangleMeshShape>(tris.get(), true);
  out.triangles = std::move(tris);
  return out;
}

}  // namespace

BuiltShape buildShape(const physics::ColliderShape& s, const Vec3& scale) {
  switch (s.kind) {
    case physics::ShapeKind::Box: return box(s, scale);
    case physics::ShapeKind::Sphere: return sphere(s, scale);
    case physics::ShapeKind::Capsule: return capsule(s, scale);
    case physics::ShapeKind::Mesh: return mesh(s, scale);
  }
  return {};
}

bool shapeContains(const btCollisionShape& shape, const btVector3& p) {
  switch (shape.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
      return std::fabs(p.x()) <= h.x() && std::fabs(p.y()) <= h.y() && std::fabs(p.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const float r = static_cast<const btSphereShape&>(shape).getRadius();
      return p.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& c = static_cast<const btCapsuleShape&>(shape);
      const int axis = c.getUpAxis();
      btVector3 q = p;
      // Distance past the cylinder's end, or 0 beside it, which leaves q as the offset from the
      // core segment. With half height 1 and radius 0.5, a point 1.3 up and 0.3 out gives 0.09 +
      // 0.09 = 0.18, under 0.25, so inside.
      q[axis] = std::max(btScalar(0), std::fabs(p[axis]) - c.getHalfHeight());
      return q.length2() <= c.getRadius() * c.getRadius();
    }
    default: return false;
  }
}

}  // namespace openride::bullet
