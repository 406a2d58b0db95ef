// The pedal crank and the rev gauge follow a real body's speed; the readout
// beside the gauge shows the local rider's speed and gear.
#include <gtest/gtest.h>

#include "core/gui/Image.h"
#include "core/gui/Text.h"
#include "core/physics/RigidBody.h"
#include "core/physics/SphereCollider.h"
#include "game/bike/PedalarBike.h"
#include "game/bike/RPMIndicator.h"
#include "game/bike/SpeedGearReadout.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

// One body feeds both the crank and the gauge, so a test sets a velocity on it, runs a frame and
// reads the result from either.
class PedalsAndGauge : public ::testing::Test {
 protected:
  PedalsAndGauge() {
    SceneObject& o = w.engine.createObject("Body");
    body = &o.addComponent<physics::RigidBody>();
    // With gravity and drag off, the velocity a test sets is still there when the components read
    // it.
    body->setAffectedByGravity(false);
    body->setDrag(0);
    o.addComponent<physics::SphereCollider>();
    SceneObject& crank = w.engine.createObject("Crank");
    pedals = &crank.addComponent<PedalarBike>();
    pedals->rb = Ref<physics::RigidBody>(body);
    pedals->rotationAxis = {1, 0, 0};
    pedals->rotationSpeedMultiplier = 10;
    SceneObject& screen = w.engine.createObject("Gauge");
    gauge = &screen.addComponent<RPMIndicator>();
    gauge->rb = Ref<physics::RigidBody>(body);
    SceneObject& bar = w.engine.createObject("Bar", &screen.transform());
    gauge->rpmImage = Ref<gui::Image>(&bar.addComponent<gui::Image>());
    SceneObject& number = w.engine.createObject("Number", &screen.transform());
    gauge->painel = Ref<gui::Text>(&number.addComponent<gui::Text>());
    // One frame passes before any test body, so the first readings are taken from components that
    // have already run.
    w.frame();
  }
  BikeWorld w;
  // These point at components held by w's engine and are valid only as long as w is.
  physics::RigidBody* body = nullptr;
  PedalarBike* pedals = nullptr;
  RPMIndicator* gauge = nullptr;
};

TEST_F(PedalsAndGauge, AtRestNothingTurnsAndTheGaugeIsEmpty) {
  const Quat before = pedals->transform().localRotation();
  w.run(0.5f);
  EXPECT_TRUE(approxEqual(pedals->transform().localRotation(), before, 1e-3f));
  EXPECT_FLOAT_EQ(gauge->rpmImage->fillAmount, 0);
  EXPECT_EQ(gauge->painel->text, "0");
}

TEST_F(PedalsAndGauge, TheCrankTurnsWithTheDistanceTravelled) {
  body->setVelocity({0, 0, 3});
  const float x0 = pedals->transform().localEuler().x;
  w.frame();
  // 3 m/s for one frame at 10 degrees per metre.
  const float turned = math::deltaAngle(x0, pedals->transform().localEuler().x);
  EXPECT_NEAR(std::fabs(turned), 3 * 10 * BikeWorld::kFrame, 0.05f);
}

TEST_F(PedalsAndGauge, TheBarFillsUpToMaxSpeedAndTheNumberTruncates) {
  struct Case {
    float speed, multiplier, fill;
    const char* shown;
  } cases[] = {{150, 1, 1, "150"}, {50, 1, 0.5f, "50"}, {9.99f, 1, 0.0999f, "9"}, {10, 3.6f, 0.1f, "36"}};
  for (const Case& c : cases) {
    gauge->multiplier = c.multiplier;
    body->setVelocity({0, 0, c.speed});
    w.frame();
    EXPECT_NEAR(gauge->rpmImage->fillAmount, c.fill, 1e-3f) << c.speed;
    EXPECT_EQ(gauge->painel->text, c.shown) << c.speed;
    body->setVelocity({});
  }
}

TEST(SpeedGearReadoutTest, ShowsTheLocalRidersSpeedInKilometresAnHourAndItsGear) {
  BikeWorld w;
  w.ground();
  fisicaBIKES& bike = w.spawn();
  SceneObject& screen = w.engine.createObject("Readout");
  auto& readout = screen.addComponent<SpeedGearReadout>();  // no bike set: the local rider's
  readout.speedText = &w.engine.createObject("Speed", &screen.transform()).addComponent<gui::Text>();
  readout.gearText = &w.engine.createObject("Gear", &screen.transform()).addComponent<gui::Text>();
  w.frame();
  ASSERT_EQ(fisicaBIKES::Owner.get(), &bike);
  EXPECT_EQ(readout.speedText->text, "0 km/h");
  // The bike starts already rolling, so one second under throttle is enough to be above 10 m/s and
  // in a gear, which the checks below need.
  BikeWorld::roll(bike, 12);
  BikeWorld::setThrottle(bike, 1);
  w.run(1);
  const float speed = BikeWorld::speedOf(bike);
  ASSERT_GT(speed, 10.0f);
  // The cast cuts the fraction just as the readout must: 12.4 m/s is 44.64 km/h and shows as 44.
  EXPECT_EQ(readout.speedText->text, std::to_string(static_cast<long long>(speed * 3.6f)) + " km/h");
  EXPECT_EQ(readout.gearText->text, SpeedGearReadout::gearLabel(bike));
  EXPECT_GE(bike.engineSettings.currentGear, 1);
  EXPECT_EQ(readout.gearText->text, std::to_string(bike.engineSettings.currentGear));
  // Owner is static and outlasts this world, so it is cleared before the bike goes and a later
  // test does not start with it set.
  fisicaBIKES::Owner = nullptr;
}

TEST(SpeedGearReadoutTest, GearLabelNamesTheChangeAndReverse) {
  // This controller belongs to no object or engine, so the label has to come from its fields
  // alone.
  fisicaBIKES b;
  struct Case {
    int gear;
    bool reversing;
    const char* shown;
  };
  // Reversing wins over the gear number: gear 1 shows R while reversing. Gear 0 is neutral and
  // shows N.
  for (const Case& c : {Case{3, false, "3"}, Case{0, false, "N"}, Case{1, true, "R"}}) {
    b.engineSettings.currentGear = c.gear;
    b.isReversing = c.reversing;
    EXPECT_EQ(SpeedGearReadout::gearLabel(b), c.shown) << c.gear << " " << c.reversing;
  }
}

}  // namespace
}  // namespace openride::bike::test
