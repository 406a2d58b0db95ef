/*
 * Drives the frame and carries each component from registration through creation, start and
 * per-frame calls to destruction. Registration puts a component in the master list and the start
 * queue; starting it adds it to the pass lists, and destruction takes it out of all of them before
 * its object is freed. Callbacks may add or destroy components in the middle of a walk, so the
 * code bounds its loops by an earlier size, swaps queues out before using them, and blanks pass
 * entries instead of erasing them.
 */
#include "core/scene/Engine.h"

#include <algorithm>
#include <cassert>

#include "core/log/Log.h"
#include "core/time/Task.h"

namespace openride {

namespace {
thread_local Engine* g_current = nullptr;
}

std::shared_ptr<MainThreadQueue> currentCompletionQueue() {
  return g_current ? g_current->completions() : nullptr;
}

Engine::Engine()
    : scenes_(std::make_unique<Scenes>(*this)), completions_(std::make_shared<MainThreadQueue>()) {
  previous_ = g_current;
  // Made current before the two scenes are built, so whatever they reach through current() is this
  // engine.
  g_current = this;
  active_ = std::make_unique<Scene>(*this, "Untitled", -1);
  persistent_ = std::make_unique<Scene>(*this, "KeptAcrossLoads", -1);
}

Engine::~Engine() {
  // Scenes are unloaded while every member still exists, because finishing components uses the
  // routines, the index and the lists.
  unloadScene(*active_);
  unloadScene(*persistent_);
  if (g_current == this) g_current = previous_;
}

Engine& Engine::current() {
  assert(g_current && "no Engine is running");
  return *g_current;
}

bool Engine::hasCurrent() { return g_current != nullptr; }

void Engine::makeCurrent() { g_current = this; }

void Engine::runFrames(int frames, float deltaSeconds) {
  for (int i = 0; i < frames; ++i) runFrame(deltaSeconds);
}

void Engine::runFor(float seconds, float deltaSeconds) {
  // Half a frame of slack absorbs rounding: for 1 s at 0.25 s from time 0 the limit is 0.875, so
  // the fourth frame, which reaches 1.0, is the last.
  double end = time_.realNow() + seconds - deltaSeconds * 0.5;
  while (time_.realNow() < end) runFrame(deltaSeconds);
}

void Engine::runFrame(float deltaSeconds) {
  makeCurrent();
  time_.beginFrame(deltaSeconds);
  runHooks(Stage::PlatformEvents, time_.delta());
  scenes_->applyPendingLoad();
  // Components of a scene loaded just above start before this frame's physics.
  runPendingStarts();
  physicsSteps();
  runHooks(Stage::NetworkReceive, time_.delta());
  // A second walk lets components that arrived through NetworkReceive start before onUpdate.
  runPendingStarts();
  runPass(UpdatePass, Component::kIdleUpdate, [](Component& c) { c.onUpdate(); });
  completions_->drain();
  routines_.runDueCalls(time_);
  routines_.resumeReady(time_);
  runHooks(Stage::Animation, time_.delta());
  runPass(LateUpdatePass, Component::kIdleLateUpdate, [](Component& c) { c.onLateUpdate(); });
  runHooks(Stage::NetworkTick, time_.delta());
  // Objects queued for destruction still take part in the passes above, but are gone before audio
  // and rendering.
  destroyPending();
  runHooks(Stage::Audio, time_.delta());
  runHooks(Stage::Render, time_.delta());
}

void Engine::physicsSteps() {
  physicsAccumulator_ += time_.delta();
  const float step = time_.physicsStepLength;
  // A little slack so that 0.02 s of accumulated float frames is one step, not none.
  while (physicsAccumulator_ + 1e-6 >= step) {
    // The remainder carries over: with a 0.02 step, a 0.05 s frame runs 2 steps and leaves 0.01,
    // so the next such frame runs 3.
    physicsAccumulator_ -= step;
    time_.beginPhysicsStep();
    runPass(PhysicsStepPass, Component::kIdlePhysicsStep, [](Component& c) { c.onPhysicsStep(); });
    runHooks(Stage::PhysicsStep, step);
    time_.endPhysicsStep();
  }
}

template <class Call> void Engine::forEachRunning(Call call) {
  // Components added during the pass wait for the next one.
  std::size_t n = components_.size();
  // Walked by index because a call that adds components may reallocate the vector.
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->started_ && c->isLive()) call(*c);
  }
}

template <class Call> void Engine::runPass(Pass pass, std::uint8_t idleBit, Call call) {
  std::vector<Component*>& list = passes_[pass];
  if (passOutOfOrder_[pass]) {
    passOutOfOrder_[pass] = false;
    // Nulls go first, since the comparison below reads through both pointers.
    std::erase(list, nullptr);
    std::stable_sort(list.begin(), list.end(),
                     [](const Component* a, const Component* b) { return a->creationOrder_ < b->creationOrder_; });
  }
  // Components made during the pass join at the next start walk: lists grow
  // only there, and forget() leaves nulls, so indices stay valid.
  const std::size_t n = list.size();
  // The list is compacted in place while it is walked: if B in A, B, C turns out idle, A stays at
  // 0, C moves to 1 and the tail from 2 is erased. Disabled components are not called but keep
  // their place.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    if (!c) continue;
    if (c->started_ && c->isLive()) {
      call(*c);
      c = list[i];  // the call may have destroyed it at once (a failed copy of a template)
      if (!c) continue;
    }
    // The idle bit is set by Component's empty bodies, so an override that calls its base body
    // also drops out of the pass.
    if (!(c->idlePasses_ & idleBit)) list[kept++] = c;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.begin() + static_cast<std::ptrdiff_t>(n));
}

void Engine::runPendingStarts() {
  if (!startsDue_) return;
  // Cleared before the walk, so that a component added by an onStart can set it again for the next
  // one.
  startsDue_ = false;
  // Components added during the pass (by an onStart) wait for the next one.
  const std::size_t n = unstarted_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = unstarted_[i];
    if (!c->started_ && c->isLive()) {
      c->started_ = true;
      // Joined before onStart, so if that call destroys the component at once, forget() finds its
      // pass entries and blanks them.
      joinPasses(*c);
      c->onStart();
    }
  }
  // Disabled and hidden ones stay for a later frame; started and destroyed ones leave.
  std::erase_if(unstarted_, [](Component* c) { return c->started_ || c->destroyed_; });
}

void Engine::joinPasses(Component& c) {
  for (std::size_t p = 0; p < kPasses; ++p) {
    std::vector<Component*>& list = passes_[p];
    // Only the last entry needs comparing: after orders 3, 7 a 9 fits, while a 5 marks the list
    // for sorting. A null at the end has no order to compare, so it counts as out of order.
    if (!list.empty() && (!list.back() || list.back()->creationOrder_ > c.creationOrder_)) passOutOfOrder_[p] = true;
    list.push_back(&c);
  }
}

void Engine::runHooks(Stage stage, float delta) {
  std::size_t n = hooks_.size();
  // The first bound leaves hooks added during the run for the next one; the second covers hooks
  // removed meanwhile.
  for (std::size_t i = 0; i < n && i < hooks_.size(); ++i) {
    if (hooks_[i].stage == stage) {
      auto fn = hooks_[i].fn;  // the hook may remove itself
      fn(delta);
    }
  }
}

Engine::HookId Engine::addHook(Stage stage, std::function<void(float)> fn) {
  hooks_.push_back({nextHook_, stage, std::move(fn)});
  return nextHook_++;
}

void Engine::removeHook(HookId id) {
  hooks_.erase(std::remove_if(hooks_.begin(), hooks_.end(), [id](const Hook& h) { return h.id == id; }),
               hooks_.end());
}

SceneObject& Engine::createObject(std::string name, Transform* parent) {
  // A child goes to its parent's scene, even when that is not the active one.
  Scene& target = parent ? parent->object().scene() : *active_;
  return target.createObject(std::move(name), parent);
}

void Engine::registerComponent(Component& c) {
  components_.push_back(&c);
  c.creationOrder_ = nextCreationOrder_++;
  unstarted_.push_back(&c);
  startsDue_ = true;
  // The index looks at the dynamic type, so the component must be fully constructed by now.
  index_.add(c);
  if (batchDepth_ > 0) {
    c.inBatch_ = true;
    deferred_.push_back(&c);
    return;
  }
  if (c.object().isActiveInTree()) {
    c.created_ = true;
    c.onCreate();
    // Everything is tested again because onCreate may have disabled or destroyed the component, or
    // deactivated its object.
    if (c.enabled_ && !c.destroyed_ && c.object().isActiveInTree()) c.onEnable();
  }
}

void Engine::closeBatch() {
  // Only the outermost batch does the work: closing an inner one takes the depth from 2 to 1 and
  // returns.
  if (--batchDepth_ > 0) return;
  // A start walk during the open batch may have cleared the flag while these components were not
  // yet created and so not live.
  startsDue_ = true;
  // onCreate may open a batch of its own (instantiating a template); take the list first.
  while (!deferred_.empty()) {
    std::vector<Component*> now;
    now.swap(deferred_);
    for (Component* c : now) c->inBatch_ = false;
    // All onCreate calls come before the first onEnable, so an onEnable can rely on the others in
    // the batch whose objects are active having been created.
    for (Component* c : now) {
      if (c->destroyed_ || c->created_ || !c->object().isActiveInTree()) continue;
      c->created_ = true;
      c->onCreate();
    }
    for (Component* c : now) {
      if (c->created_ && c->enabled_ && !c->destroyed_ && c->object().isActiveInTree()) c->onEnable();
    }
  }
}

void Engine::destroy(SceneObject& object, float delaySeconds) {
  // With no delay the due time equals the current time, which the next destroyPending() accepts. A
  // request made after that step, from an audio or render hook, waits for the following frame.
  pendingDestroy_.push_back({Ref<SceneObject>(object), {}, time_.now() + delaySeconds});
}

void Engine::destroy(Component& component, float delaySeconds) {
  pendingDestroy_.push_back({{}, Ref<Component>(component), time_.now() + delaySeconds});
}

void Engine::keepAcrossLoads(SceneObject& object) {
  // The whole tree moves, starting from its root, even when a child is passed in.
  SceneObject& root = object.transform().root().object();
  root.scene().transferSubtree(root, *persistent_);
}

void Engine::finishComponent(Component& c, bool callDisable) {
  if (c.destroyed_) return;
  // Read before destroyed_ is set, because isLive() is false from then on.
  bool wasRunning = c.isLive();
  // Set before the callbacks, so a repeated finish returns early and startRoutine() refuses new
  // routines from onDisable or onDestroy.
  c.destroyed_ = true;
  if (callDisable && wasRunning) c.onDisable();
  // A component whose object was never active has had no onCreate, so it gets no onDestroy either.
  if (c.created_) c.onDestroy();
  routines_.stopAll(c);
  routines_.cancelInvoke(c, nullptr);
}

void Engine::retireComponent(Component& c) {
  finishComponent(c, true);
  forget({&c});
  components_.erase(std::remove(components_.begin(), components_.end(), &c), components_.end());
  deferred_.erase(std::remove(deferred_.begin(), deferred_.end(), &c), deferred_.end());
}

void Engine::forget(std::vector<Component*> leaving) {
  std::sort(leaving.begin(), leaving.end());
  index_.remove(leaving);
  auto isLeaving = [&](Component* c) { return std::binary_search(leaving.begin(), leaving.end(), c); };
  std::erase_if(unstarted_, isLeaving);
  // Pass entries are blanked, not erased, because runPass() may be in the middle of this list and
  // relies on its indices.
  for (auto& list : passes_) std::replace_if(list.begin(), list.end(), isLeaving, nullptr);
}

void Engine::destroyNow(const std::vector<SceneObject*>& roots) {
  if (roots.empty()) return;
  std::vector<SceneObject*> subtree;
  for (SceneObject* root : roots) {
    std::vector<SceneObject*> part = Scene::subtree(*root);
    subtree.insert(subtree.end(), part.begin(), part.end());
  }
  // The whole subtree is marked before any callback runs, so an onDestroy sees its neighbours as
  // going too.
  for (SceneObject* o : subtree) o->markDestroyed();
  for (SceneObject* o : subtree) {
    // The size is read again each time, so a component added by a callback is finished as well.
    for (std::size_t i = 0; i < o->components().size(); ++i) finishComponent(*o->components()[i], true);
  }
  std::vector<Component*> leaving;
  for (SceneObject* o : subtree) {
    for (auto& c : o->components()) leaving.push_back(c.get());
  }
  forget(std::move(leaving));
  auto gone = [](Component* c) { return c->destroyed_ && c->object().destroyRequested(); };
  components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
  // A copy that failed half-built is taken down inside its construction batch: its components
  // must not wait there for a creation call after their objects are freed.
  deferred_.erase(std::remove_if(deferred_.begin(), deferred_.end(), gone), deferred_.end());
  // Objects are freed last, since the filters above still read the components and their objects.
  // The scene comes from the first root, so all roots must share it.
  roots.front()->scene().eraseSubtrees(roots);
}

void Engine::destroyPending() {
  if (pendingDestroy_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (auto& p : pendingDestroy_) (p.due <= time_.now() ? due : later).push_back(p);
  // The list is replaced before anything is destroyed, so requests made by the callbacks below
  // wait for a later frame.
  pendingDestroy_ = std::move(later);
  for (auto& p : due) {
    // An empty reference means the target is already gone, and the entry is simply dropped.
    if (SceneObject* o = p.object.get()) {
      destroyNow(*o);
    } else if (Component* c = p.component.get()) {
      c->object().removeComponent(c);
    }
  }
}

void Engine::unloadScene(Scene& scene) {
  // A nested unload leaves the flag alone, so it stays set until the outermost one ends.
  const bool outer = !unloading_;
  unloading_ = true;
  const std::vector<SceneObject*> roots = scene.rootObjects();
  destroyNow(roots);
  if (outer) unloading_ = false;
}

std::unique_ptr<Scene> Engine::replaceActiveScene(std::string name, int buildIndex) {
  // The old scene is still the active one while its callbacks run; the new scene exists only
  // afterwards.
  unloadScene(*active_);
  auto old = std::move(active_);
  active_ = std::make_unique<Scene>(*this, std::move(name), buildIndex);
  return old;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  // The active scene is searched first, so its objects win over kept ones with the same tag.
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (auto& o : s->objects()) {
      if (!o->destroyRequested() && o->hasTag(tag) && o->isActiveInTree()) return o.get();
    }
  }
  return nullptr;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (auto& o : s->objects()) {
      if (!o->destroyRequested() && o->hasTag(tag) && o->isActiveInTree()) out.push_back(o.get());
    }
  }
  return out;
}

SceneObject* Engine::findObject(std::string_view nameOrPath) const {
  // "/Moto/Wheel" becomes "Moto/Wheel": the root must be named "Moto", and "Wheel" is looked up
  // below it. A name without a further slash matches at any depth. If one root lacks the rest of
  // the path, the search goes on to the next root of that name.
  if (!nameOrPath.empty() && nameOrPath.front() == '/') nameOrPath.remove_prefix(1);
  std::size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  for (Scene* s : {active_.get(), persistent_.get()}) {
    for (auto& o : s->objects()) {
      if (o->destroyRequested() || !o->isActiveInTree() || o->name() != first) continue;
      if (slash == std::string_view::npos) return o.get();
      if (o->transform().parent()) continue;  // paths start at a root
      if (Transform* t = o->transform().find(nameOrPath.substr(slash + 1))) {
        if (t->object().isActiveInTree()) return &t->object();
      }
    }
  }
  return nullptr;
}

void Engine::setFocus(bool hasFocus) {
  // Stored first, so hasFocus() already agrees with the value passed to onFocus.
  focused_ = hasFocus;
  forEachRunning([hasFocus](Component& c) { c.onFocus(hasFocus); });
}

}  // namespace openride
