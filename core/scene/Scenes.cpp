#include "core/scene/Scenes.h"

#include "core/log/Log.h"
#include "core/scene/Engine.h"

namespace openride {

int Scenes::add(const std::string& name, Builder builder) {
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

bool Scenes::load(const std::string& name) {
  auto i = indexOf(name);
  if (!i) {
    log::error("scene `", name, "` is not in the scene list");
    return false;
  }
  pending_ = *i;
  return true;
}

bool Scenes::load(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= count()) {
    log::error("no scene at build index ", buildIndex, " (the list has ", count(), ")");
    return false;
  }
  pending_ = buildIndex;
  return true;
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(const std::string& name) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = name;
  if (!load(name)) {
    op->done_ = true;
    return op;
  }
  waiting_.push_back(op);
  return op;
}

std::shared_ptr<SceneLoad> Scenes::loadAsync(int buildIndex) {
  auto op = std::make_shared<SceneLoad>();
  op->name_ = nameAt(buildIndex);
  if (!load(buildIndex)) {
    op->done_ = true;
    return op;
  }
  waiting_.push_back(op);
  return op;
}

bool Scenes::loadNow(const std::string& name) {
  auto i = indexOf(name);
  if (!i) {
    log::error("scene `", name, "` is not in the scene list");
    return false;
  }
  const Entry& entry = list_[static_cast<std::size_t>(*i)];
  engine_.replaceActiveScene(entry.name, *i);
  bool ok;
  {
    Engine::ConstructionBatch batch(engine_);
    ok = entry.builder ? entry.builder(engine_.activeScene()) : true;
  }
  if (!ok) log::error("scene `", name, "` failed to load");
  else log::info("scene `", name, "` loaded");
  return ok;
}

const std::string& Scenes::activeName() const { return engine_.activeScene().name(); }

void Scenes::applyPendingLoad() {
  if (!pending_) return;
  int index = *pending_;
  pending_.reset();
  auto waiting = std::move(waiting_);
  waiting_.clear();
  bool ok = loadNow(list_[static_cast<std::size_t>(index)].name);
  for (auto& op : waiting) {
    op->done_ = true;
    op->succeeded_ = ok;
    op->progress_ = 1;
  }
}

bool SceneManager::load(const std::string& name) { return Engine::current().scenes().load(name); }
bool SceneManager::load(int buildIndex) { return Engine::current().scenes().load(buildIndex); }
std::shared_ptr<SceneLoad> SceneManager::loadAsync(const std::string& name) {
  return Engine::current().scenes().loadAsync(name);
}
const std::string& SceneManager::activeSceneName() { return Engine::current().scenes().activeName(); }

}  // namespace openride
