// Replicated variables as scene-file fields: initial values from a template,
// current values in the dump, texts cut as the wire cuts them.
#include <gtest/gtest.h>

#include "core/net/NetComponent.h"
#include "core/net/ReplicatedFields.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"

namespace openride::net {
namespace {

class Plate : public NetComponent {
 public:
  OPENRIDE_COMPONENT(Plate)
  Replicated<float> glow{this, 0.5f};
  Replicated<FixedString32> label{this, FixedString32("")};
  template <class F> void describe(F& f) {
    f("glow", glow);
    f("label", label);
  }
};

TEST(ReplicatedFields, FilesSetInitialValuesAndTheDumpShowsCurrentOnes) {
  Engine engine;
  registerComponent<Plate>();
  const std::string longName(40, 'x');
  nlohmann::json scene = {{"objects", {{{"name", "Bike"},
                                        {"components", {{{"type", "Plate"},
                                                         {"fields", {{"glow", 2.0}, {"label", longName}}}}}}}}}};
  {
    Engine::ConstructionBatch batch(engine);
    ASSERT_TRUE(loadSceneJson(scene, "inline", engine.activeScene()));
  }
  Plate* plate = engine.findObject("Bike")->component<Plate>();
  ASSERT_NE(plate, nullptr);
  EXPECT_FLOAT_EQ(plate->glow.value(), 2.0f);
  EXPECT_EQ(plate->label.value().str(), std::string(29, 'x'));  // at most 29 bytes, like the wire form

  plate->glow = 3.5f;
  nlohmann::json dump = dumpObject(*engine.findObject("Bike"));
  EXPECT_FLOAT_EQ(dump["components"][0]["fields"]["glow"].get<float>(), 3.5f);
  EXPECT_EQ(dump["components"][0]["fields"]["label"], std::string(29, 'x'));
}

}  // namespace
}  // namespace openride::net
