#pragma once
// The engine's components listed by the types game code searches for, so a
// search walks the components of that type instead of the whole scene. A
// list is made the first time its type is asked for; after that components
// join it when they are added and leave it when they are destroyed. Every
// list keeps creation order, the order a scan of the scene would give
// ("the first bike tagged MOTOS" depends on it).
#include <cstddef>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace openride {

class Component;

class ComponentIndex {
 public:
  /// Every component added and not yet removed, in creation order.
  explicit ComponentIndex(const std::vector<Component*>& all) : all_(all) {}

  /// The components that are a T (by dynamic type), in creation order.
  template <class T> const std::vector<Component*>& of() {
    static const std::size_t slot = newSlot();
    return listFor(slot, &isA<T>);
  }

  /// A component was added: it joins the lists of the types it is.
  void add(Component& component);
  /// These components leave every list (they are about to be deleted); `leaving` is sorted by address.
  void remove(const std::vector<Component*>& leaving);

 private:
  using TypeTest = bool (*)(const Component*);
  template <class T> static bool isA(const Component* c) { return dynamic_cast<const T*>(c) != nullptr; }
  /// Each searched-for type gets a slot, the same in every engine.
  static std::size_t newSlot();
  const std::vector<Component*>& listFor(std::size_t slot, TypeTest test);
  /// The slots a dynamic type belongs to, tested against any type asked for since last time.
  const std::vector<std::size_t>& slotsOf(const Component& component);

  struct TypeList {
    TypeTest test = nullptr;  // null: nobody asked for this type in this engine yet
    std::vector<Component*> members;
  };
  struct DynamicType {
    std::vector<std::size_t> slots;
    std::size_t tested = 0;  // how many of asked_ have been tested against this type
  };

  const std::vector<Component*>& all_;
  std::vector<TypeList> lists_;  // by slot
  std::vector<std::size_t> asked_;  // slots with a list, in the order they were asked for
  std::unordered_map<std::type_index, DynamicType> dynamicTypes_;
};

}  // namespace openride
