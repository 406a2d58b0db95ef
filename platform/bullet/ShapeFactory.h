#pragma once
// Builds Bullet shapes from collider descriptions, with the object's scale
// folded in, and answers the questions the backend asks of a shape.
#include <memory>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "core/math/Vec3.h"
#include "core/physics/ColliderShape.h"

namespace openride::bullet {

/// A built shape; meshes also own their triangle storage.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> triangles;
  /// Volume (m³) for distributing a body's mass; 0 for meshes and triggers.
  float volume = 0;
  /// Principal moments of inertia per kilogram, about the shape's centre (m²).
  Vec3 unitInertia{};
};

/// Null shape when the description cannot be built (an empty mesh).
BuiltShape buildShape(const physics::ColliderShape& s, const Vec3& scale);

/// Whether a point in the shape's frame (centred, scaled) lies inside a primitive.
bool shapeContains(const btCollisionShape& shape, const btVector3& localPoint);

}  // namespace openride::bullet
