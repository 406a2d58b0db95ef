// The car templates as the car shop and the police chase will copy them:
// each loads cleanly, stands on four wheels, has its lamps lit, a boot lid on
// a hinge of its own, and paint pieces of its own.
#include <gtest/gtest.h>

#include <string>

#include "core/log/Log.h"
#include "core/reflect/SceneFiles.h"
#include "core/render/MeshRenderer.h"
#include "core/render/RenderComponents.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"
#include "core/scene/Template.h"
#include "core/scene/Transform.h"

namespace openride::test {
namespace {

class CarModels : public ::testing::Test {
 protected:
  CarModels() {
    engine.makeCurrent();
    render::registerRenderComponents();
    Content::setRoot(OPENRIDE_CONTENT_DIR);
  }

  SceneObject& spawn(const std::string& name) {
    auto made = instantiate(name, {}, {});
    if (!made) throw std::runtime_error(made.error().message);
    return *made.value();
  }
  static render::MaterialPtr materialOf(SceneObject& car, const std::string& piece) {
    Transform* t = car.transform().findDeep(piece);
    if (!t) throw std::runtime_error(car.name() + " has no " + piece);
    auto* r = t->object().component<render::MeshRenderer>();
    return r ? r->firstMaterial() : nullptr;
  }

  Engine engine;
};

TEST_F(CarModels, EachCarStandsOnFourWheelsWithItsLampsLitAndAHingedBootLid) {
  log::Capture capture;
  for (const char* name : {"car_hatch", "car_sedan", "car_pickup", "police_car"}) {
    SCOPED_TRACE(name);
    SceneObject& car = spawn(name);
    for (const char* wheel : {"FrontLeftWheel", "FrontRightWheel", "RearLeftWheel", "RearRightWheel"}) {
      Transform* w = car.transform().findDeep(wheel);
      ASSERT_NE(w, nullptr) << wheel;
      Transform* tyre = w->find("Tyre");
      ASSERT_NE(tyre, nullptr) << wheel;
      ASSERT_NE(tyre->object().component<render::MeshRenderer>()->meshData(), nullptr) << wheel;
      // The tyre's bottom touches the ground the car's root stands on.
      const float radius = tyre->localScale().x / 2;
      EXPECT_NEAR(w->position().y, radius, 1e-3f) << wheel;
    }
    for (const char* lit : {"HeadlightLeft", "HeadlightRight", "TailLightLeft", "TailLightRight"})
      EXPECT_GT(materialOf(car, lit)->emission().r, 0.3f) << lit;
    for (const char* signal : {"FrontLeftSignal", "FrontRightSignal", "RearLeftSignal", "RearRightSignal"}) {
      render::MaterialPtr m = materialOf(car, signal);
      EXPECT_FALSE(m->hasKeyword("_EMISSION")) << signal << " waits for the blinker";
      EXPECT_GT(m->colorProperty("_EmissionColor").r, 0.5f) << signal;
    }
    // The boot opens by turning its pivot: the lid is a child, off the pivot's centre.
    Transform* lid = car.transform().findDeep("BootLid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(lid->object().component<render::MeshRenderer>(), nullptr);
    Transform* panel = lid->find("Lid");
    ASSERT_NE(panel, nullptr);
    EXPECT_GT(panel->localPosition().length(), 0.1f);
    EXPECT_NE(materialOf(car, "Body"), materialOf(car, "Lid")) << "the lid is its own paint slot";
    EXPECT_NE(materialOf(car, "Body"), materialOf(car, "Roof"));
  }
  EXPECT_TRUE(capture.texts(log::Level::Error).empty()) << capture.texts(log::Level::Error).front();
  EXPECT_NE(materialOf(spawn("car_sedan"), "Body"), materialOf(spawn("police_car"), "Body"))
      << "the police car shares no paint with the saloon it is built like";
  SceneObject& police = spawn("police_car");
  EXPECT_GT(materialOf(police, "SirenRed")->emission().r, 0.5f);
  EXPECT_GT(materialOf(police, "SirenBlue")->emission().b, 0.5f);
}

}  // namespace
}  // namespace openride::test
