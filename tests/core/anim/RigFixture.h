#pragma once
// An engine with the animation stage and a small skeleton: a hip with a
// leg (thigh, knee, foot) and a rig object for constraints, all built in code.
#include <gtest/gtest.h>

#include "core/anim/AnimationSystem.h"
#include "core/anim/Rig.h"
#include "tests/support/EngineFixture.h"

namespace openride::test {

class RigFixture : public EngineFixture {
 protected:
  RigFixture() {
    anim::AnimationSystem::install(engine);
    rider = &object("Rider");
    hips = &bone("Hips", rider->transform(), {0, 1, 0});
    thigh = &bone("Thigh", *hips, {0.1f, 0, 0});
    knee = &bone("Knee", *thigh, {0, -0.5f, 0.02f});
    foot = &bone("Foot", *knee, {0, -0.5f, -0.02f});
    rigObject = &object("Rig", &rider->transform());
    rig = &rigObject->addComponent<anim::Rig>();
  }

  Transform& bone(const char* name, Transform& parent, const Vec3& localPosition) {
    return object(name, &parent, localPosition).transform();
  }
  /// An object below the rig object, where constraints and their targets live.
  SceneObject& rigChild(const char* name, const Vec3& position = {}) {
    SceneObject& o = object(name, &rigObject->transform());
    o.transform().setPosition(position);
    return o;
  }

  SceneObject* rider = nullptr;
  Transform* hips = nullptr;
  Transform* thigh = nullptr;
  Transform* knee = nullptr;
  Transform* foot = nullptr;
  SceneObject* rigObject = nullptr;
  anim::Rig* rig = nullptr;
};

}  // namespace openride::test
