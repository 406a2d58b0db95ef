#pragma once
// Runs frames in the fixed frame order and owns the scenes, the clocks, the
// routines and the registered platform stages. Tests drive it with an exact
// frame delta; the app drives it with the wall clock.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/scene/ComponentIndex.h"
#include "core/scene/Scene.h"
#include "core/scene/Scenes.h"
#include "core/time/MainThreadQueue.h"
#include "core/time/RoutineScheduler.h"
#include "core/time/Time.h"

namespace openride {

/// Platform work slotted into the frame, in this order within a frame.
enum class Stage {
  PlatformEvents,   // input, focus, window (before the scene load)
  PhysicsStep,      // once per physics step, after onPhysicsStep: the world step and contacts
  NetworkReceive,   // spawns, values, requests
  Animation,        // animators and rigs, before onLateUpdate
  NetworkTick,      // send changed values
  Audio,
  Render,
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this thread's game; tests and the app have exactly one at a time.
  static Engine& current();
  static bool hasCurrent();
  /// Makes this the thread's current engine. Several engines may live on one
  /// thread (a test running a host and clients): make each current before
  /// running its frame or touching its objects. runFrame does it itself.
  void makeCurrent();

  /// Runs one frame with the given unscaled delta (seconds).
  void runFrame(float deltaSeconds);
  void runFrames(int frames, float deltaSeconds);
  /// Runs frames of `deltaSeconds` until `seconds` of real time have passed.
  void runFor(float seconds, float deltaSeconds);

  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Scenes& scenes() { return *scenes_; }
  RoutineScheduler& routines() { return routines_; }
  /// Where I/O threads post results for the main thread.
  const std::shared_ptr<MainThreadQueue>& completions() const { return completions_; }

  /// The scene new objects go to.
  Scene& activeScene() { return *active_; }
  /// Objects kept across scene loads live here.
  Scene& persistentScene() { return *persistent_; }

  // Objects.
  SceneObject& createObject(std::string name, Transform* parent = nullptr);
  /// Destroys at the end of this frame (or after `delaySeconds` of game time).
  void destroy(SceneObject& object, float delaySeconds = 0);
  void destroy(Component& component, float delaySeconds = 0);
  void keepAcrossLoads(SceneObject& object);

  // Finding.
  template <class T> T* findFirst(bool includeInactive = false) const;
  template <class T> std::vector<T*> findAll(bool includeInactive = false) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  /// First active object with the name, or a path "Root/Child/...".
  SceneObject* findObject(std::string_view nameOrPath) const;

  // Platform stages and services.
  using HookId = int;
  HookId addHook(Stage stage, std::function<void(float delta)> fn);
  void removeHook(HookId id);
  template <class T> void setService(T* service) { services_[std::type_index(typeid(T))] = service; }
  template <class T> T* service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  /// Focus gained or lost: every running component's onFocus.
  void setFocus(bool hasFocus);
  bool hasFocus() const { return focused_; }
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  /// While a batch is open, added components get onCreate/onEnable only when
  /// it closes, so loaders can set fields and references first.
  class ConstructionBatch {
   public:
    explicit ConstructionBatch(Engine& e) : engine_(e) { ++engine_.batchDepth_; }
    ~ConstructionBatch() { engine_.closeBatch(); }
    ConstructionBatch(const ConstructionBatch&) = delete;
    ConstructionBatch& operator=(const ConstructionBatch&) = delete;

   private:
    Engine& engine_;
  };

  // Used by SceneObject and Scene.
  void registerComponent(Component& c);
  /// Finishes `c` (onDisable, onDestroy) and takes it out of every list the
  /// frame walks, before its object frees it.
  void retireComponent(Component& c);
  void destroyNow(SceneObject& object) { destroyNow(std::vector<SceneObject*>{&object}); }
  /// Destroys the subtrees of `roots`, all of one scene, at once: one pass over the
  /// engine's lists and the scene for all of them (a scene's unload).
  void destroyNow(const std::vector<SceneObject*>& roots);
  void unloadScene(Scene& scene);
  /// True while a whole scene is being taken down (a scene change, or the engine going):
  /// what an object's destruction would start then has somewhere else to go already.
  bool unloadingScene() const { return unloading_; }
  /// Something may now be ready to start: the next start pass looks.
  void noteStartsDue() { startsDue_ = true; }
  const std::vector<Component*>& allComponents() const { return components_; }
  std::unique_ptr<Scene> replaceActiveScene(std::string name, int buildIndex);

 private:
  void closeBatch();
  void runHooks(Stage stage, float delta);
  void runPendingStarts();
  void physicsSteps();
  void destroyPending();
  template <class Call> void forEachRunning(Call call);
  /// One of the per-frame passes: each running component in its list, in creation order.
  enum Pass { PhysicsStepPass, UpdatePass, LateUpdatePass, kPasses };
  template <class Call> void runPass(Pass pass, std::uint8_t idleBit, Call call);
  /// A component that has just started takes its place in every pass.
  void joinPasses(Component& c);
  void finishComponent(Component& c, bool callDisable);
  /// Takes components about to be deleted out of the per-type lists and the start queue.
  void forget(std::vector<Component*> leaving);

  TimeState time_;
  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::unique_ptr<Scenes> scenes_;
  RoutineScheduler routines_;
  std::shared_ptr<MainThreadQueue> completions_;
  std::vector<Component*> components_;  // creation order: the order of every per-frame call
  mutable ComponentIndex index_{components_};  // the same components by the types searched for; lists made when first asked
  std::vector<Component*> deferred_;    // waiting for the open batch to close
  std::vector<Component*> unstarted_;   // not started yet, in creation order: what onStart passes look at
  // Set when a component may have become ready to start (added, created,
  // enabled, its object activated): until then the start queue, which holds
  // every disabled and inactive component never started, is not walked.
  bool startsDue_ = false;
  // Per pass, the started components that may take part, in creation order:
  // those found idle in it leave; a destroyed one leaves a null that the next
  // pass drops. One that starts late (it was inactive) joins at the end and
  // the list is put back in creation order before the pass runs.
  std::array<std::vector<Component*>, kPasses> passes_;
  std::array<bool, kPasses> passOutOfOrder_{};
  std::uint64_t nextCreationOrder_ = 0;
  int batchDepth_ = 0;
  bool unloading_ = false;
  double physicsAccumulator_ = 0;

  struct Hook {
    HookId id;
    Stage stage;
    std::function<void(float)> fn;
  };
  std::vector<Hook> hooks_;
  HookId nextHook_ = 1;
  std::unordered_map<std::type_index, void*> services_;

  struct PendingDestroy {
    Ref<SceneObject> object;
    Ref<Component> component;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroy_;
  bool focused_ = true;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

namespace detail {
/// From the base to a type the index vouched for: a static cast where the
/// language allows one, else (a virtual base, an interface beside Component) a dynamic one.
template <class T> T* asFound(Component* c) {
  if constexpr (requires { static_cast<T*>(c); }) return static_cast<T*>(c);
  else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T> T* Engine::findFirst(bool includeInactive) const {
  for (Component* c : index_.of<T>()) {
    if (c->destroyed_ || (!includeInactive && !c->object().isActiveInTree())) continue;
    return detail::asFound<T>(c);
  }
  return nullptr;
}

template <class T> std::vector<T*> Engine::findAll(bool includeInactive) const {
  const std::vector<Component*>& candidates = index_.of<T>();
  std::vector<T*> out;
  out.reserve(candidates.size());
  for (Component* c : candidates) {
    if (c->destroyed_ || (!includeInactive && !c->object().isActiveInTree())) continue;
    out.push_back(detail::asFound<T>(c));
  }
  return out;
}

}  // namespace openride
