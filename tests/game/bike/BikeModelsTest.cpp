// The drawn bikes on their real templates: nothing drawn collides, the lamps
// glow, the seated rider holds the grips, and the rev gauge and the pedal
// crank follow the bike as it rides.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/anim/AnimationSystem.h"
#include "core/gui/Image.h"
#include "core/gui/Text.h"
#include "core/physics/Collider.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Transform.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

// Spawns each of these bikes by its template name and looks its parts up by name, so renaming a
// part in a template breaks the tests here. Most checks use a fresh world for each bike, while the
// paint test puts all three into one, because it compares their materials with each other. Checks
// on movement run the world first, since poses, gauge and crank only follow as frames pass.
const char* const kBikes[] = {"moto", "street", "bicycle"};

// A missing part throws with the names of the bike and the part, which fails the test with a clear
// message and lets callers use the reference without a null check.
Transform& part(const fisicaBIKES& bike, const std::string& name) {
  Transform* t = bike.transform().findDeep(name);
  if (!t) throw std::runtime_error(bike.object().name() + " has no " + name);
  return *t;
}

// Gives null for a part that has no mesh renderer, but still throws when the part itself is
// missing.
render::MaterialPtr materialOf(const fisicaBIKES& bike, const std::string& name) {
  auto* r = part(bike, name).object().component<render::MeshRenderer>();
  return r ? r->firstMaterial() : nullptr;
}


TEST(BikeModels, OnlyThePhysicsPartsCollideAndTheLampsAreLit) {
  for (const char* name : kBikes) {
    SCOPED_TRACE(name);
    BikeWorld w;
    fisicaBIKES& bike = w.spawn(name);
    std::vector<std::string> colliders;
    // The names are compared as a list, so an extra collider, a missing one or a different order
    // all fail.
    for (physics::Collider* c : bike.object().componentsInSubtree<physics::Collider>(true))
      colliders.push_back(c->object().name());
    const std::vector<std::string> physicsParts = {bike.object().name(), "FrontWheel", "Swingarm", "RearWheel"};
    EXPECT_EQ(colliders, physicsParts) << "the drawn pieces and the seated rider must not collide";

    for (const char* lit : {"Headlight", "TailLight"}) {
      render::MaterialPtr m = materialOf(bike, lit);
      ASSERT_NE(m, nullptr) << lit;
      EXPECT_GT(m->emission().r, 0.3f) << lit << " glows";
    }
    // The signal lamps carry their glow colour and wait for the blinker to switch it on.
    const std::vector<std::string> signals = std::string(name) == "bicycle"
        ? std::vector<std::string>{"LeftSignal", "RightSignal", "RearLeftSignal", "RearRightSignal"}
        : std::vector<std::string>{"FrontLeftSignal", "FrontRightSignal", "RearLeftSignal", "RearRightSignal"};
    // The front lamps of the bicycle have no "Front" in their names, which is why it has a list of
    // its own.
    for (const std::string& s : signals) {
      render::MaterialPtr m = materialOf(bike, s);
      ASSERT_NE(m, nullptr) << s;
      EXPECT_FALSE(m->hasKeyword("_EMISSION")) << s;
      EXPECT_GT(m->colorProperty("_EmissionColor").r, 0.5f) << s;
      // The keyword is switched on only to read the glow and then off again, which leaves the
      // material as it was found.
      m->setKeyword("_EMISSION", true);
      EXPECT_GT(m->emission().g, 0.2f) << s << " glows orange once switched on";
      m->setKeyword("_EMISSION", false);
    }
  }
}

TEST(BikeModels, EachBikePaintsItsOwnPiecesAndTheRiderHoldsTheGrips) {
  BikeWorld w;
  anim::AnimationSystem::install(w.engine);
  std::vector<fisicaBIKES*> bikes;
  float x = 0;
  // x grows before each use, so the bikes stand at 3, 6 and 9 and do not touch.
  for (const char* name : kBikes) bikes.push_back(&w.spawn(name, {x += 3, 0, 0}));
  // Shared materials are by name: a bike that borrowed another's would be painted with it.
  EXPECT_NE(materialOf(*bikes[0], "Tank"), materialOf(*bikes[1], "Tank"));
  EXPECT_NE(materialOf(*bikes[0], "Body"), materialOf(*bikes[2], "Body"));
  EXPECT_NE(materialOf(*bikes[0], "Body"), materialOf(*bikes[0], "Tank"));

  w.ground();
  // The hands reach the grips only once the animation has posed the rider, so some time must pass
  // before they are measured.
  w.run(0.3f);
  for (fisicaBIKES* bike : bikes) {
    SCOPED_TRACE(bike->object().name());
    Transform& rider = part(*bike, "Rider");
    EXPECT_EQ(rider.parent(), &bike->transform());
    for (const char* side : {"Left", "Right"}) {
      const Vec3 hand = part(*bike, std::string("mixamorig:") + side + "Hand").position();
      const Vec3 grip = part(*bike, std::string(side) + "Grip").position();
      EXPECT_LT(Vec3::distance(hand, grip), 0.06f) << side << " hand on its grip";
    }
  }
}

TEST(BikeModels, TheGaugeShowsTheSpeedAndThePedalsTurnAsTheBikeRides) {
  for (const char* name : kBikes) {
    SCOPED_TRACE(name);
    BikeWorld w;
    w.ground();
    fisicaBIKES& bike = w.spawn(name);
    Transform& gauge = part(bike, "Canvas CAMERA");
    auto* bar = gauge.findDeep("Bar")->object().component<gui::Image>();
    auto* speed = gauge.findDeep("Speed")->object().component<gui::Text>();
    ASSERT_TRUE(bar && speed);
    // The check below works both ways: the bicycle must have a crank, and the other two must not.
    Transform* crank = bike.transform().find("Pedals");
    const bool pedals = std::string(name) == "bicycle";
    ASSERT_EQ(crank != nullptr, pedals);

    // A second at rest gives the baseline: an almost empty bar, a speed of 0 and the crank angle
    // to compare with later.
    w.run(1.0f);
    EXPECT_LT(bar->fillAmount, 0.02f);
    EXPECT_EQ(speed->text, "0");
    const Quat crankAtRest = pedals ? crank->localRotation() : Quat{};

    BikeWorld::setThrottle(bike, 1);
    w.run(2.0f);
    // Metres per second times 3.6 gives km/h, so the 10 km/h asked for below is about 2.8 m/s.
    const float kmh = BikeWorld::speedOf(bike) * 3.6f;
    EXPECT_GT(kmh, 10.0f);
    EXPECT_GT(bar->fillAmount, 0.1f);
    // The text is a rounded figure and may trail the bike slightly, hence the margin of 1.5 km/h.
    EXPECT_NEAR(std::stof(speed->text), kmh, 1.5f);
    if (pedals) {
      // The angle between two rotations is at most 180 degrees and ignores whole turns, so this
      // shows that the crank has moved but not how far.
      EXPECT_GT(Quat::angle(crankAtRest, crank->localRotation()), 10.0f);
    }
  }
}

}  // namespace
}  // namespace openride::bike::test
