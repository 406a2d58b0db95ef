#pragma once
// Weak handles to engine-owned things. Every SceneObject, Transform and
// Component holds a slot in one table; a handle is the slot index plus the
// generation it was issued with, so a handle to something destroyed tests as
// absent instead of dangling, without reference counting.
#include <cassert>
#include <cstdint>
#include <vector>

namespace openride {

class Handled;

class HandleTable {
 public:
  static HandleTable& instance();

  std::uint32_t acquire(Handled* owner, std::uint32_t& generation);
  void release(std::uint32_t index);
  Handled* resolve(std::uint32_t index, std::uint32_t generation) const {
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    return s.generation == generation ? s.owner : nullptr;
  }

 private:
  struct Slot {
    Handled* owner = nullptr;
    std::uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
};

/// Base of everything a Ref can point at.
class Handled {
 public:
  Handled() { index_ = HandleTable::instance().acquire(this, generation_); }
  virtual ~Handled() { HandleTable::instance().release(index_); }
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;

  std::uint32_t handleIndex() const { return index_; }
  std::uint32_t handleGeneration() const { return generation_; }
  /// Stable 64-bit id while alive; never reused for the same slot and generation.
  std::uint64_t instanceId() const { return (std::uint64_t(generation_) << 32) | index_; }

 private:
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

/// Weak handle to a SceneObject, Transform or Component (or a subclass).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { assign(p); }
  Ref(T& p) { assign(&p); }
  template <class U>
  Ref(const Ref<U>& other) { assign(static_cast<T*>(other.get())); }

  T* get() const {
    Handled* h = HandleTable::instance().resolve(index_, generation_);
    return h ? static_cast<T*>(h) : nullptr;
  }
  /// Reaching through a handle whose target is gone is a programming error,
  /// caught here in debug builds; test the handle (or use get()) where the
  /// target may have died.
  T* operator->() const { return live(); }
  T& operator*() const { return *live(); }
  /// The liveness test: false when never set or when its target was destroyed.
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { index_ = 0; generation_ = 0; }

  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator!=(const Ref& o) const { return !(*this == o); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator!=(const T* p) const { return get() != p; }

 private:
  T* live() const {
    T* p = get();
    assert(p && "Ref dereferenced after its target was destroyed (or never set)");
    return p;
  }
  void assign(T* p) {
    if (!p) return;
    const Handled* h = p;
    index_ = h->handleIndex();
    generation_ = h->handleGeneration();
  }
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;  // 0 is never issued, so a default Ref is absent
};

}  // namespace openride
