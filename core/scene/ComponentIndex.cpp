/*
 * Keeps a list of components per searched-for type and remembers, per dynamic type, which lists it
 * belongs to. The first search for a type scans all components; adding and removing then go by the
 * remembered slots.
 */
#include "core/scene/ComponentIndex.h"

#include <algorithm>
#include <atomic>
#include <typeinfo>

#include "core/scene/Component.h"

namespace openride {

std::size_t ComponentIndex::newSlot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

const std::vector<Component*>& ComponentIndex::listFor(std::size_t slot, TypeTest test) {
  // Slots are shared by all engines, so one may lie past this engine's end: slot 5 with 2 lists
  // grows them to 6. Growing moves the lists, which invalidates references returned earlier.
  if (slot >= lists_.size()) lists_.resize(slot + 1);
  TypeList& list = lists_[slot];
  if (!list.test) {
    list.test = test;
    asked_.push_back(slot);
    for (Component* c : all_) {
      if (test(c)) list.members.push_back(c);
    }
  }
  return list.members;
}

const std::vector<std::size_t>& ComponentIndex::slotsOf(const Component& component) {
  DynamicType& type = dynamicTypes_[std::type_index(typeid(component))];
  // With 3 types asked for and 1 tested, only entries 1 and 2 are tried.
  for (; type.tested < asked_.size(); ++type.tested) {
    const std::size_t slot = asked_[type.tested];
    if (lists_[slot].test(&component)) type.slots.push_back(slot);
  }
  return type.slots;
}

void ComponentIndex::add(Component& component) {
  for (std::size_t slot : slotsOf(component)) lists_[slot].members.push_back(&component);
}

void ComponentIndex::remove(const std::vector<Component*>& leaving) {
  if (leaving.empty() || asked_.empty()) return;
  std::vector<std::size_t> touched;
  for (Component* c : leaving) {
    // typeid reads the object, so leaving components must still be alive here.
    for (std::size_t slot : slotsOf(*c)) touched.push_back(slot);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  for (std::size_t slot : touched) {
    auto& members = lists_[slot].members;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](Component* c) { return std::binary_search(leaving.begin(), leaving.end(), c); }),
                  members.end());
  }
}

}  // namespace openride
