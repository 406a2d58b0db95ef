#pragma once
// Base of every piece of game logic attached to a SceneObject. The engine
// calls the lifecycle entry points at fixed points of the frame; all are
// empty by default.
#include <any>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/scene/Handle.h"
#include "core/scene/Operation.h"
#include "core/time/Result.h"

namespace openride {

class SceneObject;
class Transform;
class Engine;
class Routine;
struct Contact;
class Collider;

/// Names a component type for scene files and the dump:
///   class RigidBody : public Component { public: OPENRIDE_COMPONENT(RigidBody) ... };
/// Scene-set fields are described once by a member template the reflection
/// layer instantiates:  template <class F> void describe(F& f) { f("mass", mass); }
#define OPENRIDE_COMPONENT(Type)                                   \
  [[maybe_unused]] static constexpr const char* kTypeName = #Type; \
  const char* typeName() const override { return #Type; }

/// A reference a component cannot work without, as `requireFields` takes it:
/// the field's path as the scene files write it, and whether it is set and alive.
struct RequiredField {
  template <class Reference>
  RequiredField(std::string_view fieldPath, const Reference& reference)
      : path(fieldPath), present(static_cast<bool>(reference)) {}
  std::string_view path;
  bool present;
};

class Component : public Handled {
 public:
  Component() = default;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool hasTag(std::string_view tag) const;

  /// Type name as registered for scene files (empty for unregistered types).
  virtual const char* typeName() const { return ""; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  /// Enabled and its object active in the hierarchy: the test for whether it runs.
  bool isLive() const;
  bool started() const { return started_; }
  bool created() const { return created_; }
  bool destroyRequested() const { return destroyed_; }

  // Lifecycle, in the order things happen.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  // The per-frame three: reaching these empty bodies tells the engine the
  // component has nothing to do in that pass, and it is not called again.
  virtual void onUpdate() { idlePasses_ |= kIdleUpdate; }
  virtual void onPhysicsStep() { idlePasses_ |= kIdlePhysicsStep; }
  virtual void onLateUpdate() { idlePasses_ |= kIdleLateUpdate; }
  virtual void onContactBegin(const Contact&) {}
  virtual void onContactStay(const Contact&) {}
  virtual void onContactEnd(const Contact&) {}
  virtual void onTriggerBegin(Collider&) {}
  virtual void onTriggerEnd(Collider&) {}
  virtual void onFocus(bool /*hasFocus*/) {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  /// Checks the component's required references once, in onStart. When any is
  /// empty it logs one located error ("/Moto: fisicaBIKES: field
  /// `motoGeometry.rPhysicsWheel` is empty"), disables the component and
  /// returns false. After a true the component uses them without re-testing.
  bool requireFields(std::initializer_list<RequiredField> fields);

  // Finding siblings, children and parents.
  template <class T> T* component() const;
  template <class T> std::vector<T*> componentsOf() const;
  template <class T> T* componentInSubtree(bool includeInactive = false) const;
  template <class T> std::vector<T*> componentsInSubtree(bool includeInactive = false) const;
  template <class T> T* componentInParents() const;

  // Timed routines: run on this component until done, stopped, or until its
  // object is deactivated or destroyed.
  Routine* startRoutine(Routine routine);
  void stopRoutine(Routine* routine);
  void stopAllRoutines();

  // Named operations: what scene-wired events and delayed calls invoke.
  template <class... Args>
  void defineOperation(const std::string& opName, std::function<void(Args...)> fn) {
    operations_[opName] = Operation::make<Args...>(std::move(fn));
  }
  /// Binds a member function, e.g. defineOperation("Sair", &RelayConnector::Sair).
  template <class C, class... Args>
  void defineOperation(const std::string& opName, void (C::*method)(Args...)) {
    C* self = static_cast<C*>(this);
    defineOperation<Args...>(opName, std::function<void(Args...)>([self, method](Args... a) { (self->*method)(a...); }));
  }
  const Operation* operation(const std::string& opName) const;
  std::vector<std::string> operationNames() const;
  /// Runs a zero-argument operation now; an error if it doesn't exist.
  Result<Done> callOperation(const std::string& opName);

  /// Runs the named operation after `delaySeconds` of game time.
  void invoke(const std::string& opName, float delaySeconds);
  /// Runs it after `delaySeconds`, then every `repeatSeconds`.
  void invokeRepeating(const std::string& opName, float delaySeconds, float repeatSeconds);
  bool isInvoking(const std::string& opName) const;
  bool isInvoking() const;
  void cancelInvoke(const std::string& opName);
  void cancelInvoke();

 private:
  friend class SceneObject;
  friend class Engine;
  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool destroyed_ = false;  // destruction requested; it happens at the end of the frame
  bool inBatch_ = false;    // waiting for a construction batch to close
  static constexpr std::uint8_t kIdleUpdate = 1, kIdlePhysicsStep = 2, kIdleLateUpdate = 4;
  std::uint8_t idlePasses_ = 0;  // the per-frame passes this component does not take part in
  std::uint64_t creationOrder_ = 0;  // the engine's count of components made before this one
  std::unordered_map<std::string, Operation> operations_;
};

}  // namespace openride

#include "core/scene/SceneObject.h"

namespace openride {

inline Transform& Component::transform() const { return object_->transform(); }

inline bool Component::isLive() const {
  return enabled_ && created_ && !destroyed_ && object_->isActiveInTree();
}

template <class T> T* Component::component() const { return object_->component<T>(); }
template <class T> std::vector<T*> Component::componentsOf() const { return object_->componentsOf<T>(); }
template <class T> T* Component::componentInSubtree(bool includeInactive) const {
  return object_->componentInSubtree<T>(includeInactive);
}
template <class T> std::vector<T*> Component::componentsInSubtree(bool includeInactive) const {
  return object_->componentsInSubtree<T>(includeInactive);
}
template <class T> T* Component::componentInParents() const { return object_->componentInParents<T>(); }

}  // namespace openride
