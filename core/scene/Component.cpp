/*
 * Holds a component's on/off switch, its required-field check and its named operations, and hands
 * timed work to the engine. Names and tags are read from the owning object, so object_ must be set
 * before they are used. Routines and delayed calls go to the scheduler of whichever engine is
 * current, keyed by this component, which lets the engine cancel them together when it finishes
 * the component.
 */
#include "core/scene/Component.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"
#include "core/time/Routine.h"

namespace openride {

Component::~Component() = default;

const std::string& Component::name() const { return object_->name(); }
const std::string& Component::tag() const { return object_->tag(); }
bool Component::hasTag(std::string_view t) const { return object_->hasTag(t); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Before creation, after destruction or under an inactive object only the flag changes; the
  // engine reads it when it creates the component.
  if (!created_ || destroyed_ || !object_->isActiveInTree()) return;
  // The start queue is skipped unless a start is noted as due, so without this, enabling alone
  // would not bring a waiting component its onStart.
  if (on && !started_) object_->scene().engine().noteStartsDue();
  if (on) onEnable();
  else onDisable();
}

bool Component::requireFields(std::initializer_list<RequiredField> fields) {
  std::string missing;
  int count = 0;
  for (const RequiredField& f : fields) {
    if (f.present) continue;
    missing += (count++ ? ", `" : "`");
    missing.append(f.path);
    missing += '`';
  }
  if (count == 0) return true;
  log::error("/", transform().path(), ": ", typeName(), ": ", count == 1 ? "field " : "fields ", missing,
             count == 1 ? " is empty" : " are empty");
  // started_ is already set when onStart runs, so enabling the component again later does not
  // repeat this check.
  setEnabled(false);
  return false;
}

Routine* Component::startRoutine(Routine routine) {
  // enabled_ is not tested: a disabled component on an active object may still start routines.
  if (destroyed_ || !object_->isActiveInTree()) {
    log::warn("routine not started: ", object_->name(), " is inactive");
    return nullptr;
  }
  return Engine::current().routines().start(*this, std::move(routine));
}

void Component::stopRoutine(Routine* routine) {
  if (routine) Engine::current().routines().stop(routine);
}

void Component::stopAllRoutines() { Engine::current().routines().stopAll(*this); }

const Operation* Component::operation(const std::string& opName) const {
  auto it = operations_.find(opName);
  return it == operations_.end() ? nullptr : &it->second;
}

std::vector<std::string> Component::operationNames() const {
  std::vector<std::string> names;
  for (auto& [n, op] : operations_) names.push_back(n);
  return names;
}

Result<Done> Component::callOperation(const std::string& opName) {
  const Operation* op = operation(opName);
  const std::function<void()>* fn = op ? op->as<>() : nullptr;
  if (!fn) {
    return Result<Done>::failure("scene", log::concat(object_->name(), ": no operation `", opName,
                                                      "` without arguments on ", typeName()));
  }
  (*fn)();
  return Result<Done>::success();
}

void Component::invoke(const std::string& opName, float delaySeconds) {
  Engine& e = Engine::current();
  // The scheduler takes an absolute due time: at 10 s, a delay of 2 gives 12. The 0 stands in for
  // the repeat period.
  e.routines().invoke(*this, opName, e.time().now() + delaySeconds, 0);
}

void Component::invokeRepeating(const std::string& opName, float delaySeconds, float repeatSeconds) {
  Engine& e = Engine::current();
  e.routines().invoke(*this, opName, e.time().now() + delaySeconds, repeatSeconds);
}

bool Component::isInvoking(const std::string& opName) const {
  return Engine::current().routines().isInvoking(*this, &opName);
}
bool Component::isInvoking() const { return Engine::current().routines().isInvoking(*this, nullptr); }
void Component::cancelInvoke(const std::string& opName) { Engine::current().routines().cancelInvoke(*this, &opName); }
void Component::cancelInvoke() { Engine::current().routines().cancelInvoke(*this, nullptr); }

}  // namespace openride
