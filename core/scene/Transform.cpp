/*
 * Stores each transform's pose relative to its parent and derives world values from it on demand.
 * Setters change the local pose, raise `version_` and mark the cached maps of the subtree stale;
 * the refresh methods rebuild a map from the parent's, which brings stale ancestors up to date on
 * the way. World setters convert into the parent's frame and then write local values. Parent and
 * child links are kept in step on both sides, and a change of parent is reported to the owning
 * object last.
 */
#include "core/scene/Transform.h"

#include <algorithm>

#include "core/scene/SceneObject.h"

namespace openride {

namespace {
// A zero scale component has no inverse: the value is kept there.
Vec3 divideByScale(const Vec3& v, const Vec3& scale) {
  auto div = [](float a, float s) { return s != 0.0f ? a / s : a; };
  return {div(v.x, scale.x), div(v.y, scale.y), div(v.z, scale.z)};
}
}  // namespace

Transform::~Transform() {
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  for (Transform* c : children_) {
    // Surviving children become roots. Their local values stay, so their world pose changes and
    // the cached one must go.
    c->parent_ = nullptr;
    c->markMoved();
  }
}

void Transform::setLocalPosition(const Vec3& p) { localPosition_ = p; ++version_; markMoved(); }
void Transform::setLocalRotation(const Quat& r) { localRotation_ = r.normalized(); ++version_; markMoved(); }
void Transform::setLocalScale(const Vec3& s) { localScale_ = s; ++version_; markMoved(); }

void Transform::markMoved() {
  // Each child is tested before the call: after a body's write most of its subtree is often stale.
  auto mark = [](Transform& t, auto& self) -> void {
    t.worldStale_ = true;
    t.toLocalStale_ = true;
    for (Transform* c : t.children_) {
      if (!(c->worldStale_ && c->toLocalStale_)) self(*c, self);
    }
  };
  // Stopping at a transform with both flags set is sound because refreshing a child's map
  // refreshes the parent's as well: below a fully stale transform there is nothing fresh. New code
  // that clears a flag must keep this true.
  if (!(worldStale_ && toLocalStale_)) mark(*this, mark);
}

void Transform::refreshWorldPose() const {
  const AffineMap local = AffineMap::fromPose(localPosition_, localRotation_, localScale_);
  if (parent_) {
    const WorldPose& above = parent_->worldPose();
    world_.toWorld = above.toWorld.after(local);
    world_.rotation = (above.rotation * localRotation_).normalized();
    // Scales multiply per axis: a local 3 under a parent's 2 gives 6.
    world_.scale = Vec3::scale(above.scale, localScale_);
  } else {
    world_ = {local, localRotation_, localScale_};
  }
  worldStale_ = false;
}

void Transform::refreshToLocal() const {
  const AffineMap local = AffineMap::inverseOfPose(localPosition_, localRotation_, localScale_);
  // Runs opposite to toWorld: the parent's map takes a world point into the parent's frame first,
  // then the local inverse applies.
  toLocal_ = parent_ ? local.after(parent_->toLocalMap()) : local;
  toLocalStale_ = false;
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->toLocalPoint(p) : p);
}

void Transform::setRotation(const Quat& r) {
  // Removes the parent's turn: under a parent turned 90 degrees, a world turn of 120 about the
  // same axis is stored as 30.
  setLocalRotation(parent_ ? parent_->rotation().inverse() * r : r);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& r) {
  // Physics writes every moving body this way each step: one change, one walk of the subtree.
  localPosition_ = parent_ ? parent_->toLocalPoint(p) : p;
  localRotation_ = (parent_ ? parent_->rotation().inverse() * r : r).normalized();
  ++version_;
  markMoved();
}

void Transform::translate(const Vec3& delta, Space space) {
  setPosition(position() + (space == Space::Self ? toWorldDirection(delta) : delta));
}

void Transform::rotate(const Vec3& eulerDegrees, Space space) {
  Quat q = Quat::euler(eulerDegrees);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::rotate(const Vec3& axis, float degrees, Space space) {
  if (space == Space::Self) setLocalRotation(localRotation_ * Quat::angleAxis(degrees, axis));
  else setRotation(Quat::angleAxis(degrees, axis) * rotation());
}

void Transform::rotateAbout(const Vec3& point, const Vec3& axis, float degrees) {
  Quat q = Quat::angleAxis(degrees, axis);
  // The offset from the point is turned, then the object itself by the same amount. Half a turn
  // about Y around the origin takes (2, 0, 0) to (-2, 0, 0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& worldTarget, const Vec3& worldUp) {
  Vec3 dir = worldTarget - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
  if (dir.sqrLength() < 1e-12f) return;
  setRotation(Quat::lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // Refuse cycles: an object cannot become a child of its own descendant.
  for (Transform* t = newParent; t; t = t->parent_) {
    if (t == this) return;
  }
  // World values must be read before relinking, since afterwards they would be computed through
  // the new parent.
  Vec3 worldPos = position();
  Quat worldRot = rotation();
  Vec3 oldWorldScale = worldScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  markMoved();
  if (keepWorld) {
    setPosition(worldPos);
    setRotation(worldRot);
    // Only the scale needs dividing here: an old world scale of 6 under a parent scaled 2 becomes
    // a local 3. Without `keepWorld` the local values stay and the object moves with its new
    // parent.
    Vec3 ps = parent_ ? parent_->worldScale() : Vec3::one();
    setLocalScale(divideByScale(oldWorldScale, ps));
  }
  ++version_;
  // Called last because it may move the subtree to another scene and run activation callbacks,
  // which should meet finished links and pose.
  object_->onParentChanged();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

// Follows one name per level, so "arm/hand" looks for "arm" among the children and "hand" below
// it. Only the first child with a matching name is followed, and an empty path returns this
// transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->object().name() == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(at);
}

Transform* Transform::findDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->object().name() == name) return c;
  }
  // Direct children were all tested first; after that each child's subtree is searched completely
  // before the next one.
  for (Transform* c : children_) {
    if (Transform* found = c->findDeep(name)) return found;
  }
  return nullptr;
}

bool Transform::isChildOf(const Transform& other) const {
  // The walk starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::setSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  // Clamped after removal, when the list is one shorter: among three siblings, index 9 becomes 2,
  // the last place.
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
}

std::string Transform::path() const {
  std::string p = object_->name();
  // Names are put in front while climbing, root first. The root's own name is included, whereas
  // find() called on the root expects a path that starts below it.
  for (Transform* t = parent_; t; t = t->parent_) p = t->object().name() + "/" + p;
  return p;
}

}  // namespace openride
