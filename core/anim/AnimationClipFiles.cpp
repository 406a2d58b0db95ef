/*
 * Loads clips by name through one process-wide map, so callers asking for the same name share one
 * read-only clip. Only a successful load is stored; after a failure the next call reads the file
 * again.
 */
#include "core/anim/AnimationClipFiles.h"

#include <map>

#include "core/reflect/SceneFiles.h"

namespace openride::anim {
namespace {

std::map<std::string, std::shared_ptr<const AnimationClip>>& cache() {
  static std::map<std::string, std::shared_ptr<const AnimationClip>> clips;
  return clips;
}

// Names come from content files: keep them inside animations/.
bool safeName(const std::string& name) {
  // Names with a subfolder, such as "a/b", pass.
  return !name.empty() && name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
         name.front() != '/';
}

}  // namespace

Result<std::shared_ptr<const AnimationClip>> AnimationClipFiles::load(const std::string& name) {
  using R = Result<std::shared_ptr<const AnimationClip>>;
  if (!safeName(name)) return R::failure("content", "animation `" + name + "`: not a name under animations/");
  auto found = cache().find(name);
  if (found != cache().end()) return found->second;

  const std::string path = Content::root() + "/animations/" + name + ".json";
  auto clip = std::make_shared<AnimationClip>();
  auto read = readDescribedFile(path, *clip, "the clip's fields");
  if (!read) return read.error();
  if (clip->name.empty()) clip->name = name;
  // Sorting has to happen before the clip is shared as const, since sampling relies on key order.
  clip->sortKeys();
  std::shared_ptr<const AnimationClip> shared = clip;
  cache().emplace(name, shared);
  return shared;
}

// Clips still held elsewhere live on through their shared pointers.
void AnimationClipFiles::clearCache() { cache().clear(); }

}  // namespace openride::anim
