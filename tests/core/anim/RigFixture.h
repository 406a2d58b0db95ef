#pragma once
// An engine with the animation stage and a small skeleton: a hip with a
// leg (thigh, knee, foot) and a rig object for constraints, all built in code.
#include <gtest/gtest.h>

#include "core/anim/AnimationSystem.h"
#include "core/anim/Rig.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::test {

class RigFixture : public testing::Test {
 protected:
  RigFixture() {
    anim::AnimationSystem::install(engine);
    rider = &engine.createObject("Rider");
    hips = &bone("Hips", rider->transform(), {0, 1, 0});
    thigh = &bone("Thigh", *hips, {0.1f, 0, 0});
    knee = &bone("Knee", *thigh, {0, -0.5f, 0.02f});
    foot = &bone("Foot", *knee, {0, -0.5f, -0.02f});
    rigObject = &engine.createObject("Rig", &rider->transform());
    rig = &rigObject->addComponent<anim::Rig>();
  }

  Transform& bone(const char* name, Transform& parent, const Vec3& localPosition) {
    Transform& t = engine.createObject(name, &parent).transform();
    t.setLocalPosition(localPosition);
    return t;
  }
  /// An object below the rig object, where constraints and their targets live.
  SceneObject& rigChild(const char* name, const Vec3& position = {}) {
    SceneObject& o = engine.createObject(name, &rigObject->transform());
    o.transform().setPosition(position);
    return o;
  }
  void frame() { engine.runFrame(1.0f / 60); }

  Engine engine;
  SceneObject* rider = nullptr;
  Transform* hips = nullptr;
  Transform* thigh = nullptr;
  Transform* knee = nullptr;
  Transform* foot = nullptr;
  SceneObject* rigObject = nullptr;
  anim::Rig* rig = nullptr;
};

}  // namespace openride::test
