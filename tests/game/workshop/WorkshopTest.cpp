// The workshop on one peer, on the real physics with the real moto template:
// when the enter button is offered, what entering and leaving do to the bike,
// its screens and its crash detection, the menu with its camera framing, and
// painting as a local preview until it is published.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/physics/RigidBody.h"
#include "core/prefs/Preferences.h"
#include "core/render/Camera.h"
#include "core/render/FreeLookRig.h"
#include "game/rider/CairdaBAKES.h"
#include "game/workshop/Category.h"
#include "game/workshop/ControleCamera.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/ModPiece.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/game/bike/BikeWorld.h"
#include "tests/game/workshop/WorkshopScene.h"

namespace openride::workshop::test {
namespace {

using bike::test::BikeWorld;

// Compares red, green and blue and leaves alpha out. The bound is strict and applies to each
// channel alone: with the default tolerance 0.100 and 0.105 match, while 0.10 and 0.12 do not.
bool near(const Color& a, const Color& b, float tolerance = 0.01f) {
  return std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance && std::fabs(a.b - b.b) < tolerance;
}

// Gives each test a fresh world with the workshop scene already in it and one local bike standing
// a metre from the spot, within reach of the enter button.
class WorkshopTest : public ::testing::Test {
 protected:
  // A quarter turn, so the heading check has to find something other than zero.
  static constexpr float kSpotYaw = 90;

  WorkshopTest() : scene(world.engine, {0, 0, 0}, kSpotYaw) { prefs::Preferences::install(nullptr); }

  // The ground has to exist before the bike is spawned and left to stand on it. The last check
  // matters to the whole fixture: the system acts on the owner's controller, so `shop` must be
  // that same object for the tests to see its effects.
  void SetUp() override {
    world.ground();
    bike = &world.spawn("moto", {1, 0, 0});
    world.run(0.5f);  // standing on its side stand, started
    shop = bike->component<ControleOficina>();
    ASSERT_NE(shop, nullptr);
    ASSERT_EQ(ControleOficina::Owner().get(), shop);
  }

  SceneObject& bikeObject() { return bike->object(); }
  SceneObject* entry(const std::string& name) { return WorkshopScene::entry(world.engine, name); }
  // Skips empty references and returns null when no category has the name; the names are those the
  // bike's template gives, such as "Rabeta" or "Tanque".
  Category* category(const std::string& name) {
    for (const Ref<Category>& c : shop->categories)
      if (c && c->categoryName == name) return c.get();
    return nullptr;
  }
  /// Enters, lets the menu start, and opens the category `name`.
  void openCategory(const std::string& name) {
    // Also works when already inside, which lets a test open a second category after stepping back
    // from the first.
    scene.system->EnterOficina(true);
    world.frame();
    // Entries are found by prefix and category name, for example "GetPieces:Rabeta". A failed
    // assertion here returns from this helper alone, so the calling test carries on.
    SceneObject* e = entry("GetPieces:" + name);
    ASSERT_NE(e, nullptr) << "no entry for category " << name;
    e->component<CategoryHolder>()->GetPieces();
    // The frame lets the change of list finish: afterwards the category entries are gone and the
    // piece entries can be found.
    world.frame();
  }
  // Presses the entry through its holder and runs no frame, so what the tests check right after it
  // must have happened within the call.
  void pick(int index) {
    SceneObject* e = entry("SetPiece:" + std::to_string(index));
    ASSERT_NE(e, nullptr) << "no entry for piece " << index;
    e->component<PieceHolder>()->SetPiece();
  }

  // Members are built in the order they are declared, and the scene's constructor uses the world's
  // engine, so `world` must stay above `scene`. They are destroyed in reverse, the scene before
  // the world.
  BikeWorld world;
  WorkshopScene scene;
  bike::fisicaBIKES* bike = nullptr;
  ControleOficina* shop = nullptr;
};

// Runs the cases as a table, with the limit itself among them: 2.99 m shows the button and exactly
// 3 m does not. The last two rows are well within range, so the flag alone must hide it.
TEST_F(WorkshopTest, TheEnterButtonShowsOnlyCloserThanThreeMetresSeatedAndOutside) {
  auto& body = *bikeObject().component<physics::RigidBody>();
  body.setKinematic(true);  // stays exactly where each case puts it
  auto& crash = *bikeObject().component<rider::CairdaBAKES>();
  const float height = bikeObject().transform().position().y;
  // The spot is raised to the bike's height, so the distance between them is just the x offset in
  // the table and a difference in height cannot spoil the 3 m case.
  scene.spot->transform().setPosition({0, height, 0});
  struct Case {
    const char* what;
    float distance;
    bool thrownOff;
    bool inside;
    bool shown;
  } cases[] = {
      {"just inside", 2.99f, false, false, true},
      {"at exactly 3 m", 3.0f, false, false, false},
      {"far away", 20.0f, false, false, false},
      {"close but thrown off", 1.0f, true, false, false},
      {"close but already inside", 1.0f, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flags are set first and the position last, so the row's distance is what holds when the
    // frame measures it.
    crash.dislodged = c.thrownOff;
    shop->isOnShop = c.inside;
    bikeObject().transform().setPosition({c.distance, height, 0});
    world.frame();
    EXPECT_EQ(scene.enterButton->isActiveOwn(), c.shown);
  }
}

TEST_F(WorkshopTest, NothingHappensBeforeTheLocalBikeExists) {
  // Takes away the bike that SetUp made, and the frame lets the removal finish, after which there
  // is no owner left.
  world.engine.destroy(bikeObject());
  world.frame();
  ASSERT_FALSE(ControleOficina::Owner());
  // Switched on by hand because it starts hidden: only then does finding it still active show that
  // nobody touched it.
  scene.enterButton->setActive(true);
  scene.system->EnterOficina(true);
  world.frame();
  EXPECT_TRUE(scene.enterButton->isActiveOwn()) << "the button is left alone without a bike to measure";
  EXPECT_FALSE(scene.workshopCanvas->isActiveOwn());
  EXPECT_TRUE(scene.police->isActiveOwn());
}

TEST_F(WorkshopTest, InsideTheBikeIsHeldOnTheSpotWithTheWorkshopScreenAndNoCrashDetection) {
  auto& crash = *bikeObject().component<rider::CairdaBAKES>();
  auto& body = *bikeObject().component<physics::RigidBody>();
  scene.system->EnterOficina(true);
  // Checked without running a frame, so the flag, the screens, the hidden objects and the crash
  // component must all have changed by the time EnterOficina returns.
  EXPECT_TRUE(shop->isOnShop.value());
  EXPECT_TRUE(scene.workshopCanvas->isActiveOwn());
  EXPECT_FALSE(scene.controllerCanvas->isActiveOwn());
  EXPECT_FALSE(scene.police->isActiveOwn());
  EXPECT_FALSE(crash.enabled());
  EXPECT_FLOAT_EQ(crash.safeTime, 5.0f);

  // Pushed, spun and lifted: it may fall, but neither slides nor turns away from the spot's heading.
  const Vec3 lifted = bikeObject().transform().position() + Vec3{0, 0.5f, 0};
  // Half a metre up gives the bike room to fall. In 0.3 s a free fall at normal gravity covers
  // about 0.44 m, well over the 0.05 m asked for below.
  bikeObject().transform().setPosition(lifted);
  // Left alone for 0.3 s, these speeds would carry the bike 1.2 m along x and 0.9 m back along z,
  // and the spin would turn it by about 50 degrees, far outside the tolerances below.
  body.setVelocity({4, 0, -3});
  body.setAngularVelocity({0, 3, 0});
  world.run(0.3f);
  const Vec3 p = bikeObject().transform().position();
  EXPECT_NEAR(p.x, 0, 1e-3);
  EXPECT_NEAR(p.z, 0, 1e-3);
  EXPECT_LT(p.y, lifted.y - 0.05f) << "the bike still falls";
  EXPECT_NEAR(bikeObject().transform().rotation().toEuler().y, kSpotYaw, 0.5f);
  EXPECT_NEAR(body.velocity().x, 0, 1e-3);
  EXPECT_NEAR(body.velocity().z, 0, 1e-3);

  // On the category list the back button leaves.
  scene.system->EnterOficina(false);
  // One call is enough here because no category was opened; with a piece list showing, the first
  // call would just go back to the categories.
  EXPECT_FALSE(shop->isOnShop.value());
  EXPECT_FALSE(scene.workshopCanvas->isActiveOwn());
  EXPECT_TRUE(scene.controllerCanvas->isActiveOwn());
  EXPECT_TRUE(scene.police->isActiveOwn());
  EXPECT_TRUE(crash.enabled());
  EXPECT_FLOAT_EQ(crash.safeTime, 5.0f);
}

// Follows the camera through both steps back: the first gives up the category's framing and the
// second gives up the camera itself.
TEST_F(WorkshopTest, ACategoryFramesTheCameraAndBackRestoresItThenLeaves) {
  LocalWorkshop& local = ControleOficina::local();
  ASSERT_TRUE(local.CMFreelook);
  ASSERT_TRUE(local.pivoCamera);
  // Copied before anything is opened, because the live orbit is overwritten by the category. The
  // pivot is kept in local space since entering moves the bike, and a world position from before
  // would no longer compare.
  const render::RigOrbit spawnOrbit = local.CMFreelook->middleOrbit();
  const Vec3 spawnPivot = local.pivoCamera->transform().localPosition();

  // The scene builder makes no camera, so the test adds one with the main camera's tag for the rig
  // to fly.
  SceneObject& mainCamera = world.engine.createObject("Main Camera");
  mainCamera.setTag("MainCamera");
  mainCamera.addComponent<render::Camera>();
  openCategory("Rabeta");
  Category* tail = category("Rabeta");
  ASSERT_NE(tail, nullptr);
  EXPECT_TRUE(scene.menu->onPieces);
  EXPECT_NE(entry("SetPiece:0"), nullptr);
  EXPECT_EQ(entry("GetPieces:Rabeta"), nullptr) << "the category list is gone";
  const Vec3 framed = tail->pivoPosition->transform().position();
  EXPECT_LT(Vec3::distance(local.pivoCamera->transform().position(), framed), 1e-4f);
  EXPECT_FLOAT_EQ(local.CMFreelook->middleOrbit().height, tail->height);
  EXPECT_FLOAT_EQ(local.CMFreelook->middleOrbit().radius, tail->radius);
  // The orbit rig is the workshop's view: it flies the main camera on the category's orbit round its pivot.
  world.frame();
  // Splits the camera's offset from the pivot into height and horizontal distance, so the result
  // does not depend on the heading. An offset of (3, 1, 4) would mean height 1 and radius 5.
  const Vec3 offset = mainCamera.transform().position() - local.pivoCamera->transform().position();
  EXPECT_NEAR(offset.y, tail->height, 1e-3);
  EXPECT_NEAR(std::hypot(offset.x, offset.z), tail->radius, 1e-3);

  scene.system->EnterOficina(false);  // back to the categories, still inside
  world.frame();
  EXPECT_TRUE(shop->isOnShop.value());
  EXPECT_FALSE(scene.menu->onPieces);
  EXPECT_NE(entry("GetPieces:Rabeta"), nullptr);
  EXPECT_FALSE(scene.colorSelector->isActiveOwn());
  EXPECT_FLOAT_EQ(local.CMFreelook->middleOrbit().height, spawnOrbit.height);
  EXPECT_FLOAT_EQ(local.CMFreelook->middleOrbit().radius, spawnOrbit.radius);
  EXPECT_LT(Vec3::distance(local.pivoCamera->transform().localPosition(), spawnPivot), 1e-5f);

  scene.system->EnterOficina(false);  // and out: the chase camera has the main camera back
  EXPECT_FALSE(shop->isOnShop.value());
  // Recorded right after leaving, so movement in the next 0.2 s would show that the rig still
  // drives the camera.
  const Vec3 left = mainCamera.transform().position();
  world.run(0.2f);
  EXPECT_LT(Vec3::distance(mainCamera.transform().position(), left), 1e-5f) << "the rig no longer moves it";
}

TEST_F(WorkshopTest, ADragAcrossTheMiddleOfTheScreenTurnsTheOrbitOnlyInsideTheWorkshop) {
  // A width of 900 pixels makes the thirds easy to follow: 0 to 300, 300 to 600 and 600 to 900.
  std::unique_ptr<HeadlessPlatform> platform = installHeadless(world.engine, {900, 600});
  render::FreeLookRig& rig = *ControleOficina::local().CMFreelook;
  // Runs a frame after the press, the move and the release, so they arrive as three separate steps
  // and the move has a pressed pointer before it.
  auto drag = [&](float fromX, float toX) {
    platform->input().pointerPress(0, {fromX, 300});
    world.frame();
    platform->input().pointerMove(0, {toX, 300});
    world.frame();
    platform->input().pointerRelease(0, {toX, 300});
    world.frame();
  };
  const float outside = rig.heading;
  drag(400, 450);
  EXPECT_FLOAT_EQ(rig.heading, outside) << "riding, the drag turns nothing";

  scene.system->EnterOficina(true);
  world.frame();
  const float before = rig.heading;
  drag(400, 450);  // 50 pixels inside the middle third (300..600)
  // The added 360 and the remainder undo a wrap of the heading: going from 350 to 10 gives -340,
  // then 20, which is the real turn.
  EXPECT_NEAR(std::fmod(rig.heading - before + 360, 360), 50 * cameras::DragCamera::kAxisPerPixel, 1e-3);
  const float turned = rig.heading;
  drag(100, 200);  // the left third belongs to the menu
  EXPECT_FLOAT_EQ(rig.heading, turned);
}

TEST_F(WorkshopTest, TheCameraTwinKeepsItsOwnSavedOrbitAndRestoresItOnLeaving) {
  // A second controller on the same bike, next to the workshop's own; the frame lets it start and
  // fill its local values before they are read.
  auto& twin = bikeObject().addComponent<ControleCamera>();
  world.frame();
  LocalWorkshop& own = ControleCamera::local();
  ASSERT_TRUE(own.CMFreelook);
  ASSERT_NE(&own, &ControleOficina::local()) << "its class-wide values are its own";
  const render::RigOrbit saved = own.CMFreelook->middleOrbit();

  // Setting the flag is enough: without a frame or a call to the system, the canvas comes up and
  // the bike stands on the spot.
  twin.isOnShop = true;
  EXPECT_TRUE(scene.workshopCanvas->isActiveOwn());
  const Vec3 p = bikeObject().transform().position();
  EXPECT_NEAR(p.x, 0, 1e-4);
  EXPECT_NEAR(p.z, 0, 1e-4);

  // The live orbit is overwritten so that the later match with `saved` has to come from a restore.
  own.CMFreelook->middleOrbit() = {0.2f, 0.9f};
  ControleOficina::local().realHeight = 7;  // the workshop controller's copy is not the one restored
  twin.isOnShop = false;
  EXPECT_FALSE(scene.workshopCanvas->isActiveOwn());
  EXPECT_FLOAT_EQ(own.CMFreelook->middleOrbit().height, saved.height);
  EXPECT_FLOAT_EQ(own.CMFreelook->middleOrbit().radius, saved.radius);
}

// Follows two records of the same paint: the published values in primary and secondary, and the
// colours on the materials. A preview changes the materials alone, and the two agree again once
// the piece is published.
TEST_F(WorkshopTest, PaintingIsALocalPreviewUntilTheNextPieceOrBackPublishesIt) {
  openCategory("Rabeta");
  ModPiece& tail = *category("Rabeta")->pieces[0];
  const Color authoredPrimary = tail.primary.value();
  const Color authoredSecondary = tail.secondary.value();
  ASSERT_TRUE(near(authoredPrimary, tail.primaryMaterialColor())) << "the owner publishes the authored paint";

  pick(0);
  EXPECT_TRUE(scene.colorSelector->isActiveOwn());
  EXPECT_EQ(scene.dropdown->options, (std::vector<std::string>{"Primary", "Secondary"}));
  EXPECT_TRUE(near(scene.picker->color(), authoredPrimary)) << "the picker starts on the primary slot's colour";

  // The change runs through the picker's listener to its controller and on to the material of the
  // selected slot, all within this call.
  scene.picker->setColor({0.1f, 0.8f, 0.2f, 1});
  EXPECT_TRUE(near(tail.primaryMaterialColor(), {0.1f, 0.8f, 0.2f, 1}));
  EXPECT_EQ(tail.primary.value(), authoredPrimary) << "a preview publishes nothing";

  // Changing slot loads that slot's colour into the picker. The checks below make sure this does
  // not paint over the preview on the slot just left.
  scene.dropdown->setValue(1);  // the secondary slot
  EXPECT_TRUE(near(scene.picker->color(), authoredSecondary));
  scene.picker->setColor({0.9f, 0.1f, 0.6f, 1});
  EXPECT_TRUE(near(tail.secondaryMaterialColor(), {0.9f, 0.1f, 0.6f, 1}));
  EXPECT_TRUE(near(tail.primaryMaterialColor(), {0.1f, 0.8f, 0.2f, 1})) << "the primary slot kept its preview";
  EXPECT_EQ(tail.secondary.value(), authoredSecondary);

  // A piece list is open, so this call goes back one level and publishes both edited slots
  // together; the next one leaves the workshop.
  scene.system->EnterOficina(false);  // back publishes the piece being edited
  EXPECT_TRUE(near(tail.primary.value(), {0.1f, 0.8f, 0.2f, 1}));
  EXPECT_TRUE(near(tail.secondary.value(), {0.9f, 0.1f, 0.6f, 1}));

  // Leaving, riding on, being thrown off and put back on the bike keep the published paint.
  scene.system->EnterOficina(false);
  world.run(0.5f);
  auto& crash = *bikeObject().component<rider::CairdaBAKES>();
  // The half seconds before and after give the bike time to react to being thrown off and put
  // back, which is when a reset to the authored paint would show.
  crash.dislodged = true;
  world.run(0.5f);
  crash.dislodged = false;
  world.run(0.5f);
  EXPECT_TRUE(near(tail.primary.value(), {0.1f, 0.8f, 0.2f, 1}));
  EXPECT_TRUE(near(tail.primaryMaterialColor(), {0.1f, 0.8f, 0.2f, 1}));
  EXPECT_TRUE(near(tail.secondaryMaterialColor(), {0.9f, 0.1f, 0.6f, 1}));
}

TEST_F(WorkshopTest, PickingAnotherPiecePublishesTheOneEditedBeforeInAnyCategory) {
  openCategory("Tanque");
  ModPiece& tank = *category("Tanque")->pieces[0];
  pick(0);
  scene.picker->setColor({0.2f, 0.3f, 0.9f, 1});
  EXPECT_FALSE(near(tank.primary.value(), {0.2f, 0.3f, 0.9f, 1}));

  scene.system->EnterOficina(false);  // publishes too; undo that to see the pick do it
  // White is published first and the blue preview is drawn after it, so the two differ when the
  // next piece is picked. Blue in the published value can then come from that pick.
  tank.primary = Color{1, 1, 1, 1};
  tank.SetColorPrimary({0.2f, 0.3f, 0.9f, 1});
  openCategory("Paralama");
  pick(0);
  EXPECT_TRUE(near(tank.primary.value(), {0.2f, 0.3f, 0.9f, 1})) << "the tank's paint went out with the next pick";

  // The fender has only its secondary slot: one entry, and the picker paints that slot.
  ModPiece& fender = *category("Paralama")->pieces[0];
  // With a single option the secondary slot sits at index 0, so the picker must go by the option's
  // slot and not take the first position for the primary.
  EXPECT_EQ(scene.dropdown->options, std::vector<std::string>{"Secondary"});
  scene.picker->setColor({0.9f, 0.9f, 0.1f, 1});
  EXPECT_TRUE(near(fender.secondaryMaterialColor(), {0.9f, 0.9f, 0.1f, 1}));
}

TEST_F(WorkshopTest, AlternativePiecesShowOneAtATimeAndAPieceWithoutSlotsHidesTheColourPanel) {
  // A painted piece first, so the colour panel shows.
  openCategory("Tanque");
  // Without this the colour panel might never have been shown, and finding it hidden at the end
  // would prove nothing.
  pick(0);
  ASSERT_TRUE(scene.colorSelector->isActiveOwn());
  scene.system->EnterOficina(false);

  Category& exhausts = *category("Escapamento");
  ASSERT_EQ(exhausts.pieces.size(), 2u);
  EXPECT_TRUE(exhausts.pieces[0]->object().isActiveOwn());
  EXPECT_FALSE(exhausts.pieces[1]->object().isActiveOwn());
  // Still inside, so the entry is pressed directly instead of entering again. No frame has run
  // since stepping back, so the category list must be there as soon as that call returns.
  entry("GetPieces:Escapamento")->component<CategoryHolder>()->GetPieces();
  world.frame();
  pick(1);
  // The chosen index and the pieces' own active flags are checked together, since the index could
  // change without the objects following it.
  EXPECT_EQ(exhausts.active.value(), 1);
  EXPECT_FALSE(exhausts.pieces[0]->object().isActiveOwn());
  EXPECT_TRUE(exhausts.pieces[1]->object().isActiveOwn());
  // The exhausts are chosen, not painted.
  EXPECT_TRUE(scene.dropdown->options.empty());
  EXPECT_FALSE(scene.colorSelector->isActiveOwn());

  // The piece list is still open after a pick, so the first piece can be chosen again without
  // going back.
  pick(0);
  EXPECT_EQ(exhausts.active.value(), 0);
  EXPECT_TRUE(exhausts.pieces[0]->object().isActiveOwn());
  EXPECT_FALSE(exhausts.pieces[1]->object().isActiveOwn());
}

TEST_F(WorkshopTest, TwoBikesFromOneTemplateArePaintedApart) {
  bike::fisicaBIKES& other = world.spawn("moto", {30, 0, 0});
  world.run(0.2f);
  // Returns null when the bike has no tank. The cast gives both return statements the same type,
  // which the lambda needs to deduce its result.
  auto tankOf = [](bike::fisicaBIKES& b) {
    for (ModPiece* p : b.object().componentsInSubtree<ModPiece>(true))
      if (p->object().name() == "Tank") return p;
    return static_cast<ModPiece*>(nullptr);
  };
  ModPiece* mine = tankOf(*bike);
  ModPiece* theirs = tankOf(other);
  ASSERT_TRUE(mine && theirs);
  // Both bikes start from one template, so a material shared between them would turn green here
  // too.
  const Color before = theirs->primaryMaterialColor();
  mine->SetColorPrimary({0, 1, 0, 1});
  EXPECT_TRUE(near(mine->primaryMaterialColor(), {0, 1, 0, 1}));
  EXPECT_TRUE(near(theirs->primaryMaterialColor(), before));
}

TEST_F(WorkshopTest, TheFirstOfEachLiveInstanceStaysWhileItLives) {
  OficinaSystem* first = OficinaSystem::Instance().get();
  OficinaDropdownController* firstDropdown = OficinaDropdownController::Instance().get();
  OficinaColorPickerController* firstPicker = OficinaColorPickerController::Instance().get();
  ASSERT_EQ(first, scene.system);
  // The menu is asked for after entering and running a frame, unlike the other three, because it
  // sits on the workshop canvas and needs that canvas up.
  scene.system->EnterOficina(true);
  world.frame();
  ASSERT_EQ(OficinaMenu::Instance().get(), scene.menu);

  SceneObject& second = world.engine.createObject("Second");
  second.addComponent<OficinaSystem>();
  second.addComponent<gui::Dropdown>();
  second.addComponent<OficinaDropdownController>();
  second.addComponent<OficinaColorPickerController>();
  // A whole second scene on the same engine brings its own system, menu and controllers. Its
  // canvas is switched on so that its menu gets to run as well and could take the first one's
  // place.
  WorkshopScene another(world.engine, {50, 0, 50}, 0);
  another.workshopCanvas->setActive(true);
  world.frame();
  EXPECT_EQ(OficinaSystem::Instance().get(), first);
  EXPECT_EQ(OficinaDropdownController::Instance().get(), firstDropdown);
  EXPECT_EQ(OficinaColorPickerController::Instance().get(), firstPicker);
  EXPECT_EQ(OficinaMenu::Instance().get(), scene.menu);
}

}  // namespace
}  // namespace openride::workshop::test
