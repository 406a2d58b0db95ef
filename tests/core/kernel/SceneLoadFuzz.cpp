// libFuzzer target for the scene and template loader. The input is a scene
// file, or {"templates": {NAME: TEMPLATE, ...}, "scene": SCENE} to bring
// templates of its own beside the game's. Whatever it holds, loading it and
// running two frames of the game's components must not crash: a bad file is
// refused with its place, and a component missing what it needs stands down.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/anim/AnimationSystem.h"
#include "core/audio/AudioClip.h"
#include "core/log/Log.h"
#include "core/reflect/SceneFiles.h"
#include "core/reflect/SceneJson.h"
#include "core/render/Mesh.h"
#include "core/scene/Engine.h"
#include "game/GameComponents.h"
#include "platform/bullet/BulletPhysics.h"
#include "platform/headless/HeadlessPlatform.h"

namespace fs = std::filesystem;
using namespace openride;

namespace {

const fs::path kGameContent = OPENRIDE_CONTENT_DIR;

/// A content folder of the target's own holding a copy of the game's
/// templates and animations, so that an input may replace a template without
/// touching the tree. Removed when the process ends.
struct OwnContent {
  fs::path root = fs::temp_directory_path() / ("openride-scene-fuzz-" + std::to_string(::getpid()));
  OwnContent() {
    fs::remove_all(root);
    fs::create_directories(root);
    for (const char* folder : {"templates", "animations"})
      fs::copy(kGameContent / folder, root / folder, fs::copy_options::recursive);
  }
  ~OwnContent() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
};

const fs::path& contentFolder() {
  static const OwnContent content;
  return content.root;
}

bool plainName(const std::string& name) {
  if (name.empty() || name.size() > 40) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

/// Writes the input's templates; undone by restoreTemplates().
std::vector<std::string> writeTemplates(const Json& templates) {
  std::vector<std::string> written;
  if (!templates.is_object()) return written;
  for (auto it = templates.begin(); it != templates.end(); ++it) {
    if (!plainName(it.key())) continue;
    std::ofstream(contentFolder() / "templates" / (it.key() + ".json")) << it.value().dump();
    written.push_back(it.key());
  }
  return written;
}

void restoreTemplates(const std::vector<std::string>& written) {
  for (const std::string& name : written) {
    const fs::path mine = contentFolder() / "templates" / (name + ".json");
    const fs::path game = kGameContent / "templates" / (name + ".json");
    if (fs::exists(game)) fs::copy_file(game, mine, fs::copy_options::overwrite_existing);
    else fs::remove(mine);
  }
}

bool setUpOnce() {
  // Quiet unless asked: a fuzzer runs thousands of inputs a second.
  log::setEchoToStderr(std::getenv("FUZZ_LOG") != nullptr);
  registerGameComponents();
  Content::setRoot(contentFolder().string());
  audio::AudioClips::instance().setContentRoot(kGameContent.string());
  render::MeshLibrary::instance().setContentRoot(kGameContent.string());
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setUpOnce();
  (void)ready;
  auto parsed = parseJsonText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json");
  if (!parsed) return 0;
  Json scene = std::move(parsed.value());
  std::vector<std::string> written;
  if (scene.is_object() && scene.contains("scene")) {
    if (scene.contains("templates")) written = writeTemplates(scene["templates"]);
    Json inner = std::move(scene["scene"]);
    scene = std::move(inner);
  }
  Content::clearCache();
  {
    Engine engine;
    engine.makeCurrent();
    auto physics = bullet::BulletPhysics::install(engine);
    anim::AnimationSystem::install(engine);
    auto headless = installHeadless(engine);
    {
      Engine::ConstructionBatch batch(engine);
      loadSceneJson(scene, "fuzz.json", engine.activeScene());
    }
    engine.runFrame(1.0f / 60);
    engine.runFrame(1.0f / 60);
  }
  restoreTemplates(written);
  return 0;
}
