// The delivery chain on a real bike on Bullet: the take and deliver buttons
// within 4 m of their markers only, withheld while the rider is thrown off,
// the chain's two states, one payment per delivery into "Money", which
// survives a restart while the job in progress does not.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/gui/Text.h"
#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "core/render/Camera.h"
#include "game/world/ControleEntregador.h"
#include "game/world/CrashLink.h"
#include "game/world/DeliveryDistance.h"
#include "game/world/DeliverySystem.h"
#include "game/world/WorldRandom.h"
#include "platform/sqlite/SqlitePreferenceStore.h"
#include "tests/game/bike/BikeWorld.h"
#include "tests/support/TempFolder.h"

namespace openride::world {
namespace {

// Stands in for the rider's crash component, which registers its own link
// when it exists: the flag and the two bag objects are all this link reads.
class RiderCrash : public Component {
 public:
  OPENRIDE_COMPONENT(CairdaBAKES)
  bool dislodged = false;
  // showDeliveryBox keeps these two opposite: bagObject is active while a package is carried, bags
  // while none is.
  Ref<SceneObject> bagObject;
  Ref<SceneObject> bags;
};

// Installs the callbacks that let the delivery code read and drive a RiderCrash. The casts are
// unchecked, so the component handed to them must be a RiderCrash. The link is shared beyond the
// test, which is why TearDown puts an empty one in its place.
void linkRiderCrash() {
  CrashLink link;
  link.dislodged = [](const Component& c) { return static_cast<const RiderCrash&>(c).dislodged; };
  link.showDeliveryBox = [](Component& c, bool carrying) {
    auto& crash = static_cast<RiderCrash&>(c);
    crash.bagObject->setActive(carrying);
    crash.bags->setActive(!carrying);
  };
  setCrashLink(link);
}

// Builds the delivery chain around a bike that is held still, with preferences kept in a temporary
// folder. Tests set a distance by moving a marker's label, never the bike, and call the system's
// steps directly instead of pressing buttons.
class DeliveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = SqlitePreferenceStore::open(folder.path());
    ASSERT_TRUE(store);
    // The install call hands back the store that was in use, which is kept for TearDown. The
    // member store is null from here on.
    previousStore = prefs::Preferences::install(std::move(store));
    world.ground();
    bike = &world.spawn("moto", {0, 0, 0}, 0);
    // The distances are measured from a bike that stays put.
    bike->object().component<physics::RigidBody>()->setKinematic(true);

    SceneObject& delivery = world.engine.createObject("Delivery", &bike->transform());
    entregador = &delivery.addComponent<ControleEntregador>();
    bag = &world.engine.createObject("DeliveryBag", &delivery.transform());
    bag->setActive(false);
    entregador->bag = bag;

    SceneObject& eye = world.engine.createObject("Main Camera");
    eye.setTag("MainCamera");
    eye.addComponent<render::Camera>();
    eye.transform().setPosition({0, 3, -7});
    // No frame runs in SetUp, so a test can still set fields such as min and max, or add a crash
    // component, before its first world.frame().
    startSystem();
  }
  void TearDown() override {
    setCrashLink({});
    // Putting the earlier store back takes the test's own one out of use before the fixture's
    // temporary folder is removed.
    prefs::Preferences::install(std::move(previousStore));
  }

  SceneObject& point(const char* name, const Vec3& at) {
    SceneObject& o = world.engine.createObject(name);
    o.transform().setPosition(at);
    return o;
  }

  // A delivery system as the city sets it up: hidden marker templates, the two
  // buttons, the money text, two pick-up and two drop points (the last of each never drawn).
  void startSystem() {
    SceneObject& pickUp = world.engine.createObject("GetPackageMarker");
    world.engine.createObject("Ring", &pickUp.transform());
    // The pick-up marker carries its DeliveryDistance on a child, while the drop marker has it on
    // the root. Tests therefore reach the pick-up marker through the label's parent and the drop
    // marker through the label's own object.
    world.engine.createObject("Label", &pickUp.transform()).addComponent<DeliveryDistance>();
    pickUp.setActive(false);
    SceneObject& drop = world.engine.createObject("DeliverPackageMarker");
    drop.addComponent<DeliveryDistance>();
    drop.setActive(false);
    getBtn = &world.engine.createObject("getPackageBtn");
    deliverBtn = &world.engine.createObject("deliverPackageBtn");
    SceneObject& money = world.engine.createObject("moneyText");
    moneyText = &money.addComponent<gui::Text>();

    SceneObject& logic = world.engine.createObject("DeliverySystem");
    system = &logic.addComponent<DeliverySystem>();
    system->getPackageTemplate = pickUp;
    system->deliverPackageTemplate = drop;
    system->getPackageBtn = getBtn;
    system->deliverPackageBtn = deliverBtn;
    system->moneyText = moneyText;
    // As the last point is never drawn, the marker stands on GetPoint0 each time, and likewise on
    // DeliverPoint0 below. That is what lets the tests expect x = 20 and z = 40 in spite of the
    // random choice.
    system->getPoints = {point("GetPoint0", {20, 0, 0}), point("GetPoint1", {-20, 0, 0})};
    system->deliverPoints = {point("DeliverPoint0", {0, 0, 40}), point("DeliverPoint1", {0, 0, -40})};
  }

  // Puts the current marker's label `metres` from the bike, level with it, and lets the frames measure it.
  void labelAt(DeliveryDistance& label, float metres) {
    // The position is set again before each of the three frames, so every measurement starts from
    // the requested distance whatever the frame before did to the label. For a pick-up only the
    // label moves, and its marker root stays on the point.
    for (int i = 0; i < 3; ++i) {
      label.transform().setPosition(bike->transform().position() + Vec3(metres, 0, 0));
      world.frame();
    }
  }

  bool shows(SceneObject* button) const { return button->isActiveOwn(); }

  bike::test::BikeWorld world;
  test::TempFolder folder;
  std::unique_ptr<SqlitePreferenceStore> store;
  std::unique_ptr<prefs::PreferenceStore> previousStore;
  // The raw pointers below refer to objects that the world's engine owns, so they dangle once
  // those are destroyed. The restart test replaces entregador itself and the system, buttons and
  // text through startSystem, but not bag, which must not be used after that.
  bike::fisicaBIKES* bike = nullptr;
  ControleEntregador* entregador = nullptr;
  SceneObject* bag = nullptr;
  DeliverySystem* system = nullptr;
  SceneObject* getBtn = nullptr;
  SceneObject* deliverBtn = nullptr;
  gui::Text* moneyText = nullptr;
};

TEST_F(DeliveryTest, TheChainGoesFromCollectingToDeliveringAndBackWithOneMarkerAtATime) {
  world.frame();
  ASSERT_TRUE(system->firstTime);
  EXPECT_EQ(ControleEntregador::Instance.get(), entregador);
  // Collecting: a pick-up marker on the first point, its label moved there too, nothing carried.
  ASSERT_TRUE(system->getPackage.get());
  EXPECT_FALSE(system->deliver.get());
  EXPECT_FALSE(entregador->isOnDelivery.value());
  EXPECT_FALSE(bag->isActiveOwn());
  const Vec3 label = system->getPackage->transform().position();
  EXPECT_NEAR(label.x, 20, 1e-3f);
  // Taken while the label still exists, because getPackage is empty after the switch. A Ref reads
  // as null once its object is destroyed, where a raw pointer would dangle.
  Ref<SceneObject> pickUpMarker(&system->getPackage->transform().parent()->object());
  EXPECT_NEAR(pickUpMarker->transform().position().x, 20, 1e-3f);
  EXPECT_TRUE(pickUpMarker->isActiveInTree());
  EXPECT_FALSE(shows(getBtn)) << "20 m away";

  system->RandomizeDeliverPackagePoint();
  world.frame();
  // Delivering: the pick-up marker (the label's parent) is gone, the drop marker stands on its point.
  EXPECT_TRUE(entregador->isOnDelivery.value());
  EXPECT_TRUE(bag->isActiveOwn()) << "the delivery bag shows while a package is carried";
  EXPECT_FALSE(system->getPackage.get());
  EXPECT_FALSE(pickUpMarker.get()) << "destroyed";
  ASSERT_TRUE(system->deliver.get());
  EXPECT_NEAR(system->deliver->transform().position().z, 40, 1e-3f);
  EXPECT_FALSE(shows(getBtn));
  EXPECT_FALSE(shows(deliverBtn));

  Ref<SceneObject> dropMarker(&system->deliver->object());
  system->AddMoney();
  system->RandomizeGetPackagePoint();
  world.frame();
  EXPECT_FALSE(entregador->isOnDelivery.value());
  EXPECT_FALSE(bag->isActiveOwn());
  EXPECT_FALSE(dropMarker.get()) << "destroyed";
  EXPECT_FALSE(system->deliver.get());
  EXPECT_TRUE(system->getPackage.get());
  // Both hidden templates hold a DeliveryDistance as well, so the count of 1 also depends on
  // findAll passing over inactive objects.
  EXPECT_EQ(world.engine.findAll<DeliveryDistance>().size(), 1u) << "one marker at a time";
}

TEST_F(DeliveryTest, EachButtonShowsOnlyWithinFourMetresOfItsMarker) {
  world.frame();
  struct Case {
    float metres;
    bool shown;
  };
  // 3.9 and 4.1 sit on either side of the 4 m limit, and the order goes in, out, in and out again,
  // so the button must be hidden as well as shown.
  for (Case c : {Case{3.9f, true}, Case{4.1f, false}, Case{1.0f, true}, Case{12.0f, false}}) {
    SCOPED_TRACE(c.metres);
    labelAt(*system->getPackage, c.metres);
    // The tolerance is smaller than the 0.1 m between the cases and the limit: a label asked for
    // at 3.9 m measures at most 3.95 m and stays inside.
    EXPECT_NEAR(system->getPackage->distance, c.metres, 0.05f);
    EXPECT_EQ(shows(getBtn), c.shown);
    EXPECT_FALSE(shows(deliverBtn)) << "the deliver button belongs to the other state";
  }
  system->RandomizeDeliverPackagePoint();
  world.frame();
  EXPECT_FALSE(shows(getBtn));
  for (Case c : {Case{3.9f, true}, Case{4.1f, false}}) {
    SCOPED_TRACE(c.metres);
    labelAt(*system->deliver, c.metres);
    EXPECT_EQ(shows(deliverBtn), c.shown);
    EXPECT_FALSE(shows(getBtn));
  }
}

TEST_F(DeliveryTest, AFreshMarkerShowsNoButtonUntilItsLabelHasMeasured) {
  world.frame();
  labelAt(*system->getPackage, 2);
  ASSERT_TRUE(shows(getBtn));
  system->RandomizeDeliverPackagePoint();
  EXPECT_FALSE(shows(getBtn)) << "taking the package hides the take button at once";
  // No frame has run since the new marker was made, so this is the distance it starts with. At 100
  // it lies far outside the 4 m radius, and no button can show before a real measurement.
  EXPECT_FLOAT_EQ(system->deliver->distance, 100);
}

TEST_F(DeliveryTest, AThrownOffRiderLosesTheButtonUntilRemountedAndTheBagsFollowTheJob) {
  // The link and the crash component are in place before the first frame, after which the system
  // holds the component in mt.
  linkRiderCrash();
  auto& crash = bike->object().addComponent<RiderCrash>();
  crash.bagObject = &world.engine.createObject("bagObject", &bike->transform());
  crash.bags = &world.engine.createObject("bags", &bike->transform());
  world.frame();
  EXPECT_EQ(system->mt.get(), &crash);
  EXPECT_FALSE(crash.bagObject->isActiveOwn());
  EXPECT_TRUE(crash.bags->isActiveOwn());

  labelAt(*system->getPackage, 2);
  EXPECT_TRUE(shows(getBtn));
  crash.dislodged = true;
  // The label stays at 2 m, so the flag alone can explain the button going away. The frames run by
  // labelAt give the system the chance to see the flag.
  labelAt(*system->getPackage, 2);
  EXPECT_FALSE(shows(getBtn)) << "thrown off inside the radius";
  crash.dislodged = false;
  labelAt(*system->getPackage, 2);
  EXPECT_TRUE(shows(getBtn)) << "remounted";

  system->RandomizeDeliverPackagePoint();
  // Checked without a frame in between: the bags change over within the call that takes the
  // package.
  EXPECT_TRUE(crash.bagObject->isActiveOwn());
  EXPECT_FALSE(crash.bags->isActiveOwn());
  crash.dislodged = true;
  labelAt(*system->deliver, 2);
  EXPECT_FALSE(shows(deliverBtn));
  crash.dislodged = false;
  labelAt(*system->deliver, 2);
  EXPECT_TRUE(shows(deliverBtn));
}

TEST_F(DeliveryTest, EachDeliveryPaysOnceIntoMoneyWhichSurvivesARestartWhileTheJobDoesNot) {
  // Equal bounds pin the random payment to 25, which makes the totals exact: 25 after the first
  // delivery and 50 after the second.
  system->min = system->max = 25;
  world.frame();
  for (int delivery = 1; delivery <= 2; ++delivery) {
    system->RandomizeDeliverPackagePoint();
    labelAt(*system->deliver, 2);
    ASSERT_TRUE(shows(deliverBtn));
    system->AddMoney();
    system->RandomizeGetPackagePoint();
    // The extra frames would expose a payment that is repeated while the chain is already back at
    // collecting.
    for (int i = 0; i < 5; ++i) world.frame();
    EXPECT_FLOAT_EQ(system->moneyAmount, 25.0f * delivery) << "paid once, not once per frame";
    EXPECT_FALSE(shows(deliverBtn));
  }
  EXPECT_FLOAT_EQ(prefs::Preferences::getFloat("Money"), 50);
  EXPECT_EQ(moneyText->getText(), "R$ 50");

  // A restart: the same preferences file, a new scene.
  system->RandomizeDeliverPackagePoint();
  // Makes sure a job really is in progress, as otherwise the check after the restart would prove
  // nothing.
  ASSERT_TRUE(entregador->isOnDelivery.value());
  // Drops the old store first, so that the file is opened again from disk and the 50 has to come
  // from what was saved.
  prefs::Preferences::install(nullptr);
  auto reopened = SqlitePreferenceStore::open(folder.path());
  ASSERT_TRUE(reopened);
  prefs::Preferences::install(std::move(reopened));
  world.engine.destroy(system->object());
  world.engine.destroy(entregador->object());
  world.frame();
  SceneObject& delivery = world.engine.createObject("Delivery2", &bike->transform());
  entregador = &delivery.addComponent<ControleEntregador>();
  // Makes a second set of templates, buttons and money text, and points the fixture's members at
  // them. The text checked below is thus a new one, which no payment in this scene has written to.
  startSystem();
  world.frame();
  EXPECT_FLOAT_EQ(system->moneyAmount, 50);
  EXPECT_EQ(moneyText->getText(), "R$ 50");
  EXPECT_FALSE(entregador->isOnDelivery.value()) << "the chain begins again at collecting";
  EXPECT_TRUE(system->getPackage.get());
}

TEST(DeliveryRules, PaymentsFallBetweenMinAndMaxAndPointsSkipTheLastOfTheList) {
  // A fixed seed makes the draws the same on each run.
  WorldRandom::seed(7);
  bool low = false, high = false;
  for (int i = 0; i < 2000; ++i) {
    const float paid = WorldRandom::range(20.0f, 50.0f);
    ASSERT_GE(paid, 20.0f);
    ASSERT_LE(paid, 50.0f);
    // Each end band is 3 wide in a range of 30, about a tenth of the draws, so 2000 draws reach
    // both unless the range is narrower than it should be.
    low |= paid < 23;
    high |= paid > 47;
  }
  EXPECT_TRUE(low && high);
  // Indices drawn for lists of 3, 2 and 1 points.
  struct Case {
    int points;
    int highestDrawn;
  };
  // The integer range leaves out its upper bound: 3 points draw from range(0, 2), giving 0 or 1,
  // and 2 points from range(0, 1), giving 0. A single point draws from range(0, 0), which still
  // gives the valid index 0.
  for (Case c : {Case{3, 1}, Case{2, 0}, Case{1, 0}}) {
    int highest = -1;
    for (int i = 0; i < 500; ++i) highest = std::max(highest, WorldRandom::range(0, c.points - 1));
    EXPECT_EQ(highest, c.highestDrawn) << c.points << " points";
  }
}

// Trailing zeros are dropped and thousands are not grouped. 0.125 and 0.375 are exact in binary,
// so they are true ties, and they go to the even digit: 0,12 and 0,38.
TEST(DeliveryRules, MoneyIsShownToTwoDecimalsWithADecimalComma) {
  struct Case {
    float amount;
    const char* text;
  };
  for (Case c : {Case{1234.5f, "R$ 1234,5"}, Case{0, "R$ 0"}, Case{20, "R$ 20"}, Case{20.456f, "R$ 20,46"},
                 Case{0.125f, "R$ 0,12"}, Case{0.375f, "R$ 0,38"}, Case{47.1f, "R$ 47,1"}})
    EXPECT_EQ(DeliverySystem::moneyLabel(c.amount), c.text) << c.amount;
}

}  // namespace
}  // namespace openride::world
