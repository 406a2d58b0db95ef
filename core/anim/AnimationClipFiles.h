#pragma once
// Clips kept in their own files, content/animations/NAME.json, written with
// the same fields as an Animator state's "clip": several templates can share
// one, and an animator state names it in "clipFile".
#include <memory>
#include <string>

#include "core/anim/AnimationClip.h"
#include "core/time/Result.h"

namespace openride::anim {

class AnimationClipFiles {
 public:
  /// The clip of that file, read once and shared; the error names the file and what is wrong with it.
  static Result<std::shared_ptr<const AnimationClip>> load(const std::string& name);
  /// Forgets every clip read (after the files changed).
  static void clearCache();
};

}  // namespace openride::anim
