#pragma once
// A real engine for one test, stepped at 60 frames a second, and the one
// builder every world in code starts from: a named object under a parent at
// a place. Subsystem fixtures (rig, controls) add their own objects on top.
#include <gtest/gtest.h>

#include "core/math/Vec3.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::test {

class EngineFixture : public ::testing::Test {
 public:
  static constexpr float kFrame = 1.0f / 60;

 protected:
  /// A new object called `name` under `parent` (the scene root when null), at `localPosition` from it.
  SceneObject& object(const char* name, Transform* parent = nullptr, const Vec3& localPosition = {}) {
    SceneObject& o = engine.createObject(name, parent);
    o.transform().setLocalPosition(localPosition);
    return o;
  }
  void frame() { engine.runFrame(kFrame); }

  Engine engine;
};

}  // namespace openride::test
