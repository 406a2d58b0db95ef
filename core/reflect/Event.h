#pragma once
// A scene-wired event: code adds listeners, scene files bind it to a named
// operation of a component ("target" object, component type, operation name).
// Raising it calls the listeners, then the bindings in file order.
#include <functional>
#include <string>
#include <vector>

#include "core/log/Log.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride {

struct EventBinding {
  Ref<SceneObject> target;
  std::string component;  // type name as registered
  std::string op;         // operation name on that component
  /// A fixed argument from the file, for operations that take one while the event has none.
  std::string staticArgument;
  bool hasStaticArgument = false;
};

namespace detail {
Component* findByTypeName(SceneObject& object, const std::string& typeName);
bool callWithStaticArgument(Component& c, const Operation& op, const EventBinding& b);
}  // namespace detail

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int addListener(Listener fn) {
    listeners_.push_back({nextId_, std::move(fn)});
    return nextId_++;
  }
  void removeListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void removeAllListeners() { listeners_.clear(); }
  void addBinding(EventBinding b) { bindings_.push_back(std::move(b)); }
  const std::vector<EventBinding>& bindings() const { return bindings_; }
  void clearBindings() { bindings_.clear(); }
  bool empty() const { return listeners_.empty() && bindings_.empty(); }

  void invoke(Args... args) const {
    auto listeners = listeners_;  // a listener may remove itself
    for (auto& l : listeners) l.fn(args...);
    for (const EventBinding& b : bindings_) {
      SceneObject* target = b.target.get();
      if (!target) continue;  // bound object destroyed: nothing to call
      Component* c = detail::findByTypeName(*target, b.component);
      if (!c) {
        log::warn("event: ", target->name(), " has no ", b.component);
        continue;
      }
      const Operation* op = c->operation(b.op);
      if (!op) {
        log::warn("event: ", b.component, " on ", target->name(), " has no operation `", b.op, "`");
        continue;
      }
      if (auto* exact = op->template as<Args...>()) (*exact)(args...);
      else if (b.hasStaticArgument && detail::callWithStaticArgument(*c, *op, b)) continue;
      else if (auto* plain = op->template as<>()) (*plain)();
      else log::warn("event: operation `", b.op, "` of ", b.component, " takes other arguments");
    }
  }

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  std::vector<EventBinding> bindings_;
  int nextId_ = 1;
};

}  // namespace openride
