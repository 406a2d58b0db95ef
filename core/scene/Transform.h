#pragma once
// Position, rotation and scale of a SceneObject, local to its parent, and the
// hierarchy of objects. World values are computed from the parent chain once
// and kept until this transform or one above it changes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/math/AffineMap.h"
#include "core/math/Quat.h"
#include "core/math/Vec3.h"
#include "core/scene/Handle.h"

namespace openride {

class SceneObject;

enum class Space { World, Self };

class Transform : public Handled {
 public:
  explicit Transform(SceneObject& owner) : object_(&owner) {}
  ~Transform() override;

  SceneObject& object() const { return *object_; }

  // Local values.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& r);
  void setLocalScale(const Vec3& s);
  Vec3 localEuler() const { return localRotation_.toEuler(); }
  void setLocalEuler(const Vec3& degrees) { setLocalRotation(Quat::euler(degrees)); }

  // World values.
  Vec3 position() const { return worldPose().toWorld.t; }
  Quat rotation() const { return worldPose().rotation; }
  /// World scale, ignoring rotation's shear.
  Vec3 worldScale() const { return worldPose().scale; }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& r);
  void setPositionAndRotation(const Vec3& p, const Quat& r);
  Vec3 toEuler() const { return rotation().toEuler(); }
  void setEuler(const Vec3& degrees) { setRotation(Quat::euler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }

  // Conversions between this object's frame and the world.
  Vec3 toWorldPoint(const Vec3& local) const { return worldPose().toWorld.point(local); }
  Vec3 toLocalPoint(const Vec3& world) const { return toLocalMap().point(world); }
  /// Rotation only: directions keep their length.
  Vec3 toWorldDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 toLocalDirection(const Vec3& world) const { return rotation().inverse() * world; }
  /// Rotation and scale, no translation.
  Vec3 toWorldVector(const Vec3& local) const { return worldPose().toWorld.vector(local); }
  Vec3 toLocalVector(const Vec3& world) const { return toLocalMap().vector(world); }

  // Movement.
  void translate(const Vec3& delta, Space space = Space::Self);
  void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
  void rotate(const Vec3& axis, float degrees, Space space = Space::Self);
  /// Turns about `axis` (world) through `point` (world) by `degrees`.
  void rotateAbout(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3::up());
  void lookAt(const Transform& target, const Vec3& worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }

  // Hierarchy.
  Transform* parent() const { return parent_; }
  /// Re-parents; `keepWorld` keeps the world pose, otherwise the local values stay.
  void setParent(Transform* newParent, bool keepWorld = true);
  Transform& root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  /// Child by name, or by a path of names separated by '/', e.g. "Wheels/Front".
  Transform* find(std::string_view path) const;
  /// First descendant (depth first) with the name.
  Transform* findDeep(std::string_view name) const;
  bool isChildOf(const Transform& other) const;
  int siblingIndex() const;
  void setSiblingIndex(int index);
  /// Path from the root, names joined by '/'.
  std::string path() const;

  /// Bumped on every change of this transform's local values; physics and
  /// rendering compare it to notice moves made by game code.
  std::uint64_t version() const { return version_; }

 private:
  // The world values, kept from the last query. A stale transform has stale
  // transforms all below it, so marking a move stops where one already is.
  struct WorldPose {
    AffineMap toWorld;  ///< this frame to the world, shear from non-uniform scales included
    Quat rotation;
    Vec3 scale{1, 1, 1};
  };
  const WorldPose& worldPose() const {
    if (worldStale_) refreshWorldPose();
    return world_;
  }
  const AffineMap& toLocalMap() const {
    if (toLocalStale_) refreshToLocal();
    return toLocal_;
  }
  void refreshWorldPose() const;
  void refreshToLocal() const;
  /// This transform and everything below it moved.
  void markMoved();

  SceneObject* object_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  std::uint64_t version_ = 0;
  mutable WorldPose world_;
  /// The world to this frame; an axis scaled to 0 maps to 0.
  mutable AffineMap toLocal_;
  mutable bool worldStale_ = true;
  mutable bool toLocalStale_ = true;
};

}  // namespace openride
