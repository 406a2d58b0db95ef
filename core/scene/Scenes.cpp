/*
 * Keeps the list of scene builders and runs one when a load is due. Requests by name or index are
 * checked at once but only noted in `pending_`; applyPendingLoad() later carries out the noted one
 * through loadNow(), which replaces the active scene and then fills it. Asynchronous requests take
 * the same path and add a shared SceneLoad that is marked when that load ends.
 */
#include "core/scene/Scenes.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride {

int Scenes::add(const std::string& name, Builder builder) {
  // A known name keeps its position, so an index already handed out for it still means the same
  // scene.
  if (auto i = indexOf(name)) {
    list_[static_cast<std::size_t>(*i)].builder = std::move(builder);
    return *i;
  }
  list_.push_back({name, std::move(builder)});
  return static_cast<int>(list_.size()) - 1;
}

void Scenes::clear() { list_.clear(); }

std::optional<int> Scenes::indexOf(const std::string& name) const {
  for (std::size_t i = 0; i < list_.size(); ++i) {
    if (list_[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

std::string Scenes::nameAt(int buildIndex) const {
  if (buildIndex < 0 || buildIndex >= count()) return {};
  return list_[static_cast<std::size_t>(buildIndex)].name;
}

Result<int> Scenes::findIndex(const std::string& name) const {
  if (auto i = indexOf(name)) return *i;
  return Result<int>::failure("scene", "scene `" + name + "` is not in the scene list");
}

Result<Done> Scenes::load(const std::string& name) {
  Result<int> i = findIndex(name);
  if (!i) return i.error();
  // There is one slot, so a later request before the next applyPendingLoad() overwrites this one.
  // An unknown name has returned above and leaves an earlier request in place.
  pending_ = i.value();
  return Result<Done>::success();
}

Result<Done> Scenes::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count()) {
    return Result<Done>::failure("scene", log::concat("no scene at build index ", buildIndex, " (the list has ",
                                                      count(), ")"));
  }
  pending_ = buildIndex;
  return Result<Done>::success();
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  if (Result<Done> queued = load(name); !queued) {
    // The load's handle only says "done, failed": the reason goes to the log.
    log::error(queued.message());
    // Finished without joining `waiting_`, so no later load can mark it as succeeded; its progress
    // stays 0.
    op->done_ = true;
    return op;
  }
  waiting_.push_back(op);
  return op;
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(int buildIndex) {
  auto op = std::make_shared<SceneLoad>();
  // An index outside the list gives an empty name here and is then rejected by load().
  op->name_ = nameAt(buildIndex);
  if (Result<Done> queued = load(buildIndex); !queued) {
    // The load's handle only says "done, failed": the reason goes to the log.
    log::error(queued.message());
    op->done_ = true;
    return op;
  }
  waiting_.push_back(op);
  return op;
}

Result<Done> Scenes::loadNow(const std::string& name) {
  Result<int> i = findIndex(name);
  if (!i) return i.error();
  const Entry& entry = list_[static_cast<std::size_t>(i.value())];
  // The replacement comes before the builder runs, and a failed build does not undo it.
  engine_.replaceActiveScene(entry.name, i.value());
  bool ok;
  {
    // Components attached by the builder are created when the batch closes at the end of this
    // block, before the outcome is reported.
    Engine::ConstructionBatch batch(engine_);
    // An entry with an empty builder counts as loaded and adds no objects.
    ok = entry.builder ? entry.builder(engine_.activeScene()) : true;
  }
  // A builder logs each fault of its file where it finds it; this says which scene they broke.
  if (!ok) return Result<Done>::failure("scene", "scene `" + name + "` failed to load");
  log::info("scene `", name, "` loaded");
  return Result<Done>::success();
}

const std::string& Scenes::activeName() const { return engine_.activeScene().name(); }

void Scenes::applyPendingLoad() {
  if (!pending_) return;
  int index = *pending_;
  // The request and its waiting handles are taken before loading, so a load requested while the
  // scene is being built stays queued for the next call.
  pending_.reset();
  auto waiting = std::move(waiting_);
  waiting_.clear();
  Result<Done> loaded = loadNow(list_[static_cast<std::size_t>(index)].name);
  if (!loaded) log::error(loaded.message());
  const bool ok = loaded.ok();
  for (auto& op : waiting) {
    op->done_ = true;
    op->succeeded_ = ok;
    // Progress reaches 1 after a failed build too; only succeeded() tells the two apart.
    op->progress_ = 1;
  }
}

Result<Done> SceneManager::load(const std::string& name) { return Engine::current().scenes().load(name); }
Result<Done> SceneManager::load(int buildIndex) { return Engine::current().scenes().load(buildIndex); }
std::shared_ptr<SceneLoad> SceneManager::loadAsync(const std::string& name) {
  return Engine::current().scenes().loadAsync(name);
}
const std::string& SceneManager::activeSceneName() { return Engine::current().scenes().activeName(); }

}  // namespace openride
