// Materials, meshes, cameras, quality levels, particles and the camera rig, without a window.
#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "core/log/Log.h"
#include "core/reflect/SceneJson.h"
#include "core/render/Camera.h"
#include "core/render/FreeLookRig.h"
#include "core/render/MeshRenderer.h"
#include "core/render/ParticleSystem.h"
#include "core/render/RenderComponents.h"
#include "core/render/DrawSettings.h"
#include "core/render/Sky.h"
#include "core/scene/Engine.h"

namespace openride {
namespace {

TEST(MaterialTest, SharedMaterialsChangeEveryRendererAndInstancesOnlyTheirOwn) {
  render::registerRenderComponents();
  // The library is shared through `instance()` and keeps materials by name, so a `Paint` left by
  // another test would fix the colour before Bike1's description is read.
  render::MaterialLibrary::instance().clear();
  Engine engine;
  auto doc = nlohmann::json::parse(R"({"objects": [
    {"name": "Bike1", "components": [{"type": "MeshRenderer", "fields": {"mesh": "box", "materials": [
       {"name": "Paint", "color": [1, 0, 0, 1]}, {"name": "BrakeLight", "emissionColor": [1, 0, 0, 1]}]}}]},
    {"name": "Bike2", "components": [{"type": "MeshRenderer", "fields": {"materials": [{"name": "Paint"}]}}]},
    {"name": "Rock", "components": [{"type": "MeshRenderer", "fields": {"materials": [{"color": [0.5, 0.5, 0.5]}]}}]}]})");
  {
    Engine::ConstructionBatch batch(engine);
    ASSERT_TRUE(loadSceneJson(doc, "bikes.json", engine.activeScene()));
  }
  auto* r1 = engine.findObject("Bike1")->component<render::MeshRenderer>();
  auto* r2 = engine.findObject("Bike2")->component<render::MeshRenderer>();
  auto* rock = engine.findObject("Rock")->component<render::MeshRenderer>();
  ASSERT_EQ(r1->materials().size(), 2u);
  EXPECT_EQ(r1->materials()[0], r2->materials()[0]) << "the same name is the same material";
  // Bike2 gives only the name, so red can only have come from Bike1's entry, which is read first.
  EXPECT_EQ(r2->materials()[0]->color(), Color::red()) << "the first description made it";

  r1->materials()[0]->setColor(Color::blue());
  EXPECT_EQ(r2->firstMaterial()->color(), Color::blue());

  // The brake light: the emission keyword switches the glow on and off.
  render::MaterialPtr brake = r1->materials()[1];
  // The described emission colour is stored but held back: without the keyword `emission()` gives
  // all zeros, and setting the keyword brings out the red with no colour set again.
  EXPECT_EQ(brake->emission(), (Color{0, 0, 0, 0}));
  brake->setKeyword("_EMISSION", true);
  EXPECT_EQ(brake->emission(), Color::red());
  brake->setColorProperty("_EmissionColor", Color::white());
  brake->setKeyword("_EMISSION", false);
  EXPECT_FALSE(brake->hasKeyword("_EMISSION"));

  // Read the list, replace one entry, write it back.
  std::vector<render::MaterialPtr> list = r1->materials();
  // `list` is a copy, so this entry changes nothing on the renderer until `setMaterials` hands the
  // list back.
  list[1] = rock->firstMaterial();
  r1->setMaterials(list);
  EXPECT_EQ(r1->materials()[1], rock->firstMaterial());

  render::MaterialPtr own = r2->ownMaterial(0);
  own->setColor(Color::green());
  EXPECT_EQ(r1->materials()[0]->color(), Color::blue()) << "an instance leaves the shared one alone";
  EXPECT_EQ(own->floatProperty("_Glossiness", 0.5f), 0.5f);
}

TEST(MeshTest, PrimitivesHaveTheirSizesAndOutwardNormals) {
  struct Case {
    render::Mesh mesh;
    Vec3 min, max;
    // Faces turn away from the circle of this radius about y (a point for the solid shapes).
    float coreRadius = 0;
  };
  // `kTorusTube` is the tube's full thickness. Half of it is both the ring's half height and the
  // distance from the outer edge at 0.5 in to the middle of the tube, so `torus(0.1f)` reaches
  // 0.05 up and has its core circle at 0.45.
  const float tube = render::Mesh::kTorusTube / 2;
  const Case cases[] = {
      {render::Mesh::box(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {render::Mesh::plane(), {-5, 0, -5}, {5, 0, 5}},
      {render::Mesh::sphere(), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {render::Mesh::cylinder(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {render::Mesh::capsule(), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
      {render::Mesh::torus(), {-0.5f, -tube, -0.5f}, {0.5f, tube, 0.5f}, 0.5f - tube},
      {render::Mesh::torus(0.1f), {-0.5f, -0.05f, -0.5f}, {0.5f, 0.05f, 0.5f}, 0.45f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh.name);
    EXPECT_NEAR(Vec3::distance(c.mesh.boundsMin, c.min), 0, 1e-3);
    EXPECT_NEAR(Vec3::distance(c.mesh.boundsMax, c.max), 0, 1e-3);
    ASSERT_GT(c.mesh.triangleCount(), 0u);
    for (std::size_t i = 0; i < c.mesh.indices.size(); i += 3) {
      const Vec3& a = c.mesh.vertices[c.mesh.indices[i]].position;
      const Vec3& b = c.mesh.vertices[c.mesh.indices[i + 1]].position;
      const Vec3& d = c.mesh.vertices[c.mesh.indices[i + 2]].position;
      // The cross product points to the side given by the corner order, so the checks below catch
      // a triangle wound the wrong way. Its length is twice the triangle's area; a sliver near
      // zero has no dependable direction and is skipped.
      Vec3 face = Vec3::cross(b - a, d - a);
      if (face.sqrLength() < 1e-12f) continue;  // the poles' slivers
      Vec3 centre = (a + b + d) * (1.f / 3);
      Vec3 flat{centre.x, 0, centre.z};
      // Measures from the nearest point of the core circle instead of the origin. On the ring with
      // core 0.45, a face at x = 0.4 becomes -0.05 and so must face the axis, while one at x = 0.5
      // becomes 0.05 and must face away. A radius of 0 changes nothing, and the length test keeps
      // a centre on the y axis from being normalised.
      if (flat.sqrLength() > 0) centre = centre - flat.normalized() * c.coreRadius;
      // Every face turns the same way as the vertex normals: outwards from the middle.
      EXPECT_GT(Vec3::dot(face, c.mesh.vertices[c.mesh.indices[i]].normal), 0) << "triangle " << i / 3;
      // The plane runs through the origin, so this product would be 0 whichever way its faces
      // turned.
      if (c.mesh.name != "plane") {
        EXPECT_GT(Vec3::dot(face, centre), -1e-6f) << "triangle " << i / 3;
      }
    }
  }
}

TEST(MeshTest, TheLibraryNamesRingsByTheirTubeAndRefusesBadOnes) {
  render::MeshPtr thin = render::MeshLibrary::instance().get("torus:0.1");
  ASSERT_NE(thin, nullptr);
  EXPECT_NEAR(thin->boundsMax.y, 0.05f, 1e-4f);
  EXPECT_NEAR(render::MeshLibrary::instance().get("torus")->boundsMax.y, render::Mesh::kTorusTube / 2, 1e-4f);
  // Zero, too thick, no number, and a number with something after it. A thickness of 0.7 would put
  // the tube's middle at 0.5 - 0.35 = 0.15 with a radius of 0.35, so the ring would run into
  // itself across the axis.
  for (const char* bad : {"torus:0", "torus:0.7", "torus:thin", "torus:0.1x"}) {
    log::Capture logs;
    EXPECT_EQ(render::MeshLibrary::instance().get(bad), nullptr) << bad;
    EXPECT_TRUE(logs.contains("torus:", log::Level::Error)) << bad;
  }
}

TEST(MeshTest, ObjFilesGivePolygonsAsTrianglesAndClearErrors) {
  auto quad = render::Mesh::fromObj("# a ramp\nv 0 0 0\nv 1 0 0\nv 1 1 1\nv 0 1 1\nvt 0 0\nf 1/1 2/1 3/1 -1/1\n", "ramp.obj");
  ASSERT_TRUE(quad.ok()) << quad.error().message;
  EXPECT_EQ(quad.value().triangleCount(), 2u);
  EXPECT_NEAR(quad.value().vertices[0].normal.length(), 1, 1e-4) << "missing normals come from the face";
  EXPECT_EQ(quad.value().vertices[3].position, (Vec3{0, 1, 1})) << "-1 is the last position";

  // Each `usemtl` starts the part the renderer's next material paints (the lamp lens, the body).
  auto lamp = render::Mesh::fromObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl body\nf 1 2 3\nf 1 2 3\nusemtl lens\nusemtl glass\nf 3 2 1\n",
                            "lamp.obj");
  ASSERT_TRUE(lamp.ok());
  // Three `usemtl` lines give two parts, because `lens` gets no face before `glass` begins. The
  // two body triangles take indices 0 to 5, so the next part starts at 6.
  ASSERT_EQ(lamp.value().parts().size(), 2u);
  EXPECT_EQ(lamp.value().parts()[0].indexCount, 6u);
  EXPECT_EQ(lamp.value().parts()[1].firstIndex, 6u);
  EXPECT_EQ(lamp.value().parts()[1].indexCount, 3u);
  EXPECT_EQ(render::Mesh::box().parts().size(), 1u);

  struct Bad {
    const char* text;
    const char* message;
  };
  const Bad bad[] = {
      {"v 0 0\n", "ramp.obj:1: expects three numbers after `v`"},
      {"v 0 0 0\nf 1 2 3\n", "ramp.obj:2: face refers to a missing position in `2`"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "ramp.obj:3: a face needs at least three corners"},
      {"v 0 0 0\nf x 1 1\n", "ramp.obj:2: bad face corner `x`"},
      {"o nothing\n", "ramp.obj: no faces"},
  };
  for (const Bad& b : bad) {
    auto r = render::Mesh::fromObj(b.text, "ramp.obj");
    ASSERT_FALSE(r.ok()) << b.text;
    EXPECT_EQ(r.error().message, b.message);
  }
  log::Capture logs;
  EXPECT_EQ(render::MeshLibrary::instance().get("meshes/does-not-exist.obj"), nullptr);
  EXPECT_TRUE(logs.contains("does-not-exist.obj", log::Level::Error));
}

TEST(CameraTest, MainIsTheTaggedActiveCameraElseTheDeepest) {
  Engine engine;
  EXPECT_EQ(render::Camera::main(), nullptr);
  render::Camera& a = engine.createObject("A").addComponent<render::Camera>();
  render::Camera& b = engine.createObject("B").addComponent<render::Camera>();
  b.depth = 2;
  EXPECT_EQ(render::Camera::main(), &b);
  a.object().setTag("MainCamera");
  EXPECT_EQ(render::Camera::main(), &a);
  a.object().setActive(false);  // switching cameras by hiding them
  EXPECT_EQ(render::Camera::main(), &b);
  // `a` is still hidden, so its tag does not help it and no camera is left.
  b.setEnabled(false);
  EXPECT_EQ(render::Camera::main(), nullptr);
}

TEST(QualityTest, LevelsAreNamedAndTheIndexIsClamped) {
  Engine engine;
  render::DrawSettings settings;
  engine.setService<render::DrawSettings>(&settings);
  std::vector<std::string> names = render::QualitySettings::names();
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names.front(), "High") << "best first";
  render::QualitySettings::setLevel(2);
  EXPECT_FALSE(settings.quality().shadows);
  // With three levels the index stays within 0 to 2: 99 gives 2 and -3 gives 0.
  render::QualitySettings::setLevel(99);
  EXPECT_EQ(render::QualitySettings::level(), 2);
  render::QualitySettings::setLevel(-3);
  EXPECT_EQ(render::QualitySettings::level(), 0);
  settings.setQualityLevels({});
  EXPECT_EQ(render::QualitySettings::names().size(), 3u) << "an empty list is refused";
  settings.setQualityLevels({{"Only", true, 1024, 50, 1}});
  EXPECT_EQ(render::QualitySettings::level(), 0);

  SceneObject& o = engine.createObject("Sky");
  render::Sky& sky = o.addComponent<render::Sky>();
  (void)sky;
  settings.skybox()->setFloatProperty("_Rotation", 90);
  EXPECT_EQ(render::DrawSettings::current().skybox()->floatProperty("_Rotation"), 90);
  // `settings` is declared after `engine` and so is destroyed first; the service is taken back
  // before its pointer would dangle.
  engine.setService<render::DrawSettings>(nullptr);
}

TEST(ParticleTest, EmitsAtItsRateStopsAndLetsTheLastOnesLiveOut) {
  Engine engine;
  render::ParticleSystem& p = engine.createObject("Exhaust").addComponent<render::ParticleSystem>();
  p.playOnStart = false;
  p.emissionRate = 20;
  p.lifetime = 1;
  engine.runFrame(0.05f);
  EXPECT_FALSE(p.isPlaying());
  p.play();
  // At 20 a second, ten steps of 0.05 emit one particle each. The next ten at 40 emit two each,
  // giving 10 + 20 = 30, and the oldest is still within its one second.
  for (int i = 0; i < 10; ++i) p.simulate(0.05f);  // half a second
  EXPECT_EQ(p.particles().size(), 10u);
  p.setEmissionRate(40);
  for (int i = 0; i < 10; ++i) p.simulate(0.05f);
  EXPECT_EQ(p.particles().size(), 30u);
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  // At 1.5 seconds in, the particles from the first half second have used up their lifetime, while
  // the later ones remain.
  p.simulate(0.5f);
  EXPECT_TRUE(p.busy()) << "stopping ends emission, not the particles already out";
  EXPECT_LT(p.particles().size(), 30u);
  p.simulate(1.0f);
  EXPECT_FALSE(p.busy());
  p.particleLimit = 5;
  p.burst(9);
  EXPECT_EQ(p.particles().size(), 5u);
  p.setEmissionRate(-3);
  EXPECT_EQ(p.emissionRate, 0);
}

TEST(FreeLookRigTest, CirclesItsTargetOnTheOrbitsAndTheHorizontalAxisTurnsIt) {
  Engine engine;
  SceneObject& bike = engine.createObject("Bike");
  bike.transform().setPosition({10, 0, 5});
  SceneObject& cam = engine.createObject("Rig");
  render::FreeLookRig& rig = cam.addComponent<render::FreeLookRig>();
  rig.follow = Ref<Transform>(bike.transform());
  rig.middleOrbit() = {2, 4};
  engine.runFrame(0.02f);
  // An orbit is height, then radius: 2 up and 4 back from z = 5 gives (10, 2, 1). Seen from there
  // the direction to the bike has a z part of 4 / sqrt(20), about 0.89, hence the limit of 0.8
  // below.
  EXPECT_NEAR(Vec3::distance(cam.transform().position(), Vec3{10, 2, 1}), 0, 1e-4) << "behind the target on the middle orbit";
  EXPECT_GT(Vec3::dot(cam.transform().forward(), Vec3{0, 0, 1}), 0.8f) << "looking at the target";

  rig.horizontalAxis = 90;
  engine.runFrame(0.02f);
  EXPECT_NEAR(rig.heading, 90, 1e-4);
  EXPECT_NEAR(Vec3::distance(cam.transform().position(), Vec3{6, 2, 5}), 0, 1e-3) << "a quarter turn round";
  // The heading would reach 180 if the 90 were added again on this frame.
  engine.runFrame(0.02f);
  EXPECT_NEAR(rig.heading, 90, 1e-4) << "the axis value is used once";

  rig.verticalAxis = 1;
  rig.topOrbit() = {5, 1};
  engine.runFrame(0.02f);
  EXPECT_NEAR(cam.transform().position().y, 5, 1e-4);
  // The axis runs from 0 at the bottom through 0.5 in the middle to 1 at the top, so 0.25 averages
  // {0, 2} and {2, 4} to height 1 and radius 3.
  rig.verticalAxis = 0.25f;
  rig.bottomOrbit() = {0, 2};
  EXPECT_NEAR(rig.currentOrbit().height, 1, 1e-4) << "half way between bottom and middle";
  EXPECT_NEAR(rig.currentOrbit().radius, 3, 1e-4);
}

}  // namespace
}  // namespace openride
