// A bike template with a part left unwired: the controller and the
// suspension say which field once, at set-up, and stand down; the rest of
// the world goes on.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/log/Log.h"
#include "core/reflect/SceneJson.h"
#include "game/bike/SuspensaodaBIKES.h"
#include "tests/game/bike/BikeWorld.h"

namespace openride::bike::test {
namespace {

TEST(RequiredParts, AnUnwiredPartIsNamedOnceAndItsComponentStandsDown) {
  struct Case {
    const char* line;
    // Runs on a bike that is spawned but has not had a frame yet, so the gap is there when the
    // components check their parts.
    std::function<void(BikeWorld&, fisicaBIKES&)> unwire;
    bool controllerRuns;  // the suspension's trouble leaves the controller riding
  };
  // The first two cases and the last empty a field directly. The third wires a front wheel that is
  // a bare object: the geometry field is filled, but the body and joint looked up on it are not,
  // so those two are named instead.
  const Case cases[] = {
      {"/Moto: fisicaBIKES: field `motoGeometry.rPhysicsWheel` is empty",
       [](BikeWorld&, fisicaBIKES& b) { b.motoGeometry.rPhysicsWheel = nullptr; }, false},
      {"/Moto: fisicaBIKES: field `motoGeometry.handles` is empty",
       [](BikeWorld&, fisicaBIKES& b) { b.motoGeometry.handles = nullptr; }, false},
      {"/Moto: fisicaBIKES: fields `fWheelRb`, `fPhysicsWheelConfigJoint` are empty",
       [](BikeWorld& w, fisicaBIKES& b) { b.motoGeometry.fPhysicsWheel = &w.engine.createObject("BareWheel"); }, false},
      {"/Moto: SuspensaodaBIKES: field `rSuspension` is empty",
       [](BikeWorld&, fisicaBIKES& b) { b.component<SuspensaodaBIKES>()->rSuspension = nullptr; }, true},
  };
  for (const Case& c : cases) {
    BikeWorld w;
    w.ground();
    fisicaBIKES& bike = w.spawn();
    c.unwire(w, bike);
    // Capturing has to begin before the first frame, since that is when the parts are checked and
    // the error is logged.
    log::Capture capture;
    w.run(0.5f);
    // The whole list is compared, so a second error fails the test too. A message repeated every
    // frame would show up 30 times in this half second.
    EXPECT_EQ(capture.texts(log::Level::Error), std::vector<std::string>{c.line});
    auto* suspension = bike.component<SuspensaodaBIKES>();
    EXPECT_EQ(bike.enabled(), c.controllerRuns) << c.line;
    // Exactly one of the two stands down in each case: a fault in the controller's parts leaves
    // the suspension enabled, and the other way round.
    EXPECT_EQ(suspension->enabled(), !c.controllerRuns) << c.line;
  }
}

TEST(RequiredParts, ComponentsReadFromAFileWithoutFieldsStandDownInsteadOfCrashing) {
  struct Case {
    const char* scene;
    const char* line;
  };
  // The controller checks in two stages. With no geometry wired it names only the geometry fields;
  // once those are filled, as in the last case, it names the bodies and joints it could not find
  // on them.
  const Case cases[] = {
      {R"({"objects": [{"name": "Fork", "components": [{"type": "SuspensaodaBIKES"}]}]})",
       "/Fork: SuspensaodaBIKES: fields `fSuspension`, `rSuspension`, `Controladordamoto` are empty"},
      {R"({"objects": [{"name": "Moto", "components": [{"type": "fisicaBIKES"}, {"type": "SuspensaodaBIKES"}]}]})",
       "/Moto: fisicaBIKES: fields `motoGeometry.handles`, `motoGeometry.fVisualWheel`, `motoGeometry.rVisualWheel`, "
       "`motoGeometry.fPhysicsWheel`, `motoGeometry.rPhysicsWheel` are empty"},
      // Every part wired, but not one rigid body or joint to drive.
      {R"({"objects": [{"name": "Moto", "components": [{"type": "fisicaBIKES", "fields": {"motoGeometry": {
          "handles": "Moto/H", "fVisualWheel": "Moto/F", "rVisualWheel": "Moto/R",
          "fPhysicsWheel": "Moto/F", "rPhysicsWheel": "Moto/R"}}}],
          "children": [{"name": "H"}, {"name": "F"}, {"name": "R"}]}]})",
       "/Moto: fisicaBIKES: fields `rb`, `fWheelRb`, `rWheelRb`, `fPhysicsWheelConfigJoint`, "
       "`rPhysicsWheelConfigJoint` are empty"},
  };
  for (const Case& c : cases) {
    BikeWorld w;
    {
      // The inner scope closes the batch before any frame runs, so by then the file has been read
      // in full.
      Engine::ConstructionBatch batch(w.engine);
      ASSERT_TRUE(loadSceneJson(Json::parse(c.scene), "bare.json", w.engine.activeScene())) << c.scene;
    }
    log::Capture capture;
    w.frame();
    w.frame();
    const std::vector<std::string> errors = capture.texts(log::Level::Error);
    // The line is searched for among all errors, not compared with the whole list, because other
    // components may log their own: the second scene also holds a suspension with no fields.
    EXPECT_TRUE(std::find(errors.begin(), errors.end(), c.line) != errors.end()) << c.line;
    // No ground or other object is added to this world, so the loop expects every component from
    // the file to be disabled.
    for (Component* component : w.engine.allComponents()) EXPECT_FALSE(component->enabled()) << c.line;
  }
}

TEST(RequiredParts, AFullyWiredBikeLogsNoError) {
  for (const char* name : {"moto", "bicycle"}) {
    BikeWorld w;
    w.ground();
    fisicaBIKES& bike = w.spawn(name);
    // Capturing starts after spawn(), so what counts here is the set-up and half a second of
    // standing, not the loading of the template.
    log::Capture capture;
    w.run(0.5f);
    // The streamed part is evaluated only when the check fails, and then the list has at least one
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(capture.texts(log::Level::Error).empty()) << name << ": " << capture.texts(log::Level::Error).front();
    EXPECT_TRUE(bike.enabled()) << name;
    EXPECT_TRUE(bike.component<SuspensaodaBIKES>()->enabled()) << name;
  }
}

}  // namespace
}  // namespace openride::bike::test
