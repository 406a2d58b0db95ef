// The workshop as a player meets it, through the game's own scenario runner
// in the city: ride up to the spot, enter, open a category, pick a piece,
// paint it with the colour picker, step back (which publishes the paint),
// leave and ride on. Every press goes through the pointer path by the
// element's name, as content/scenarios/workshop.json writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/net/NetObject.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/ModPiece.h"
#include "tests/app/scenario/ScenarioRun.h"
#include "tests/support/GameContentWorld.h"

namespace openride::workshop::test {
namespace {

using Json = nlohmann::json;

/// The colour content/templates/<templateName>.json gives the tank's material.
Color authoredTankColour(const std::string& templateName) {
  std::ifstream file("content/templates/" + templateName + ".json");
  const Json doc = Json::parse(file);
  Color found{-1, -1, -1, 1};
  std::function<void(const Json&)> walk = [&](const Json& o) {
    if (o.value("name", "") == "Tank")
      for (const Json& c : o["components"])
        if (c["type"] == "MeshRenderer") {
          const Json& rgba = c["fields"]["materials"][0]["color"];
          found = {rgba[0].get<float>(), rgba[1].get<float>(), rgba[2].get<float>(), rgba[3].get<float>()};
        }
    for (const Json& child : o.value("children", Json::array())) walk(child);
  };
  for (const Json& o : doc["objects"]) walk(o);
  EXPECT_GE(found.r, 0) << templateName << " has no tank";
  return found;
}

class WorkshopScriptTest : public ::testing::Test, protected openride::test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override { ASSERT_TRUE(sceneListRegistered); }
};

TEST_F(WorkshopScriptTest, RideToTheSpotEnterPaintTheTankLeaveAndRideOnWithTheNewPaint) {
  std::ifstream file("content/scenarios/workshop.json");
  ASSERT_TRUE(file) << "content/scenarios/workshop.json";
  std::stringstream text;
  text << file.rdbuf();
  openride::test::ScenarioOutput run = openride::test::runScenarioText(engine, *platform, text.str(), "CytyPlay");
  for (const Json& l : run.lines) {
    if (l.contains("error")) ADD_FAILURE() << l.dump();
  }
  ASSERT_EQ(run.exitCode, 0) << run.stderrText;

  auto at = [&](double t) -> const Json& {
    for (const Json& l : run.lines)
      if (std::abs(l["t"].get<double>() - t) < 1e-6) return l;
    static const Json none;
    ADD_FAILURE() << "no line at t = " << t;
    return none;
  };
  const char* inside = "ControleOficina.isOnShop";
  // Ridden up to the spot (the script places the bike 5.5 m away and rides at it): the button shows.
  EXPECT_FALSE(at(1.0)["watch"]["Object:enterOficinaBtn.active"].get<bool>());
  EXPECT_TRUE(at(3.0)["watch"]["Object:enterOficinaBtn.active"].get<bool>());
  EXPECT_FALSE(at(3.0)["watch"][inside].get<bool>());
  // Pressed: inside, on the spot, the workshop's screen up.
  const Json& entered = at(4.0);
  EXPECT_TRUE(entered["watch"][inside].get<bool>());
  EXPECT_TRUE(entered["watch"]["Object:OficinaCanvas.active"].get<bool>());
  EXPECT_NEAR(entered["pos"][0].get<double>(), -116, 0.01);
  EXPECT_NEAR(entered["pos"][2].get<double>(), -138.5, 0.01);
  // A category opened, then a piece picked: the colour panel shows.
  EXPECT_TRUE(at(4.75)["watch"]["OficinaMenu.onPieces"].get<bool>());
  EXPECT_FALSE(at(4.75)["watch"]["Object:ColorSelector.active"].get<bool>());
  EXPECT_TRUE(at(5.25)["watch"]["Object:ColorSelector.active"].get<bool>());
  // Back once: the categories again, still inside; back twice: out, riding screen back.
  EXPECT_FALSE(at(6.25)["watch"]["OficinaMenu.onPieces"].get<bool>());
  EXPECT_TRUE(at(6.25)["watch"][inside].get<bool>());
  EXPECT_FALSE(at(6.75)["watch"][inside].get<bool>());
  EXPECT_FALSE(at(6.75)["watch"]["Object:OficinaCanvas.active"].get<bool>());
  // Riding on.
  const Json& last = run.lines.back();
  EXPECT_GT(last["speed"].get<double>(), 3.0);

  // The tank carries the colour the picker gave it, published for everyone.
  ControleOficina* local = ControleOficina::Owner().get();
  ASSERT_NE(local, nullptr);
  ModPiece* tank = nullptr;
  for (ModPiece* p : local->object().componentsInSubtree<ModPiece>(true))
    if (p->object().name() == "Tank") tank = p;
  ASSERT_NE(tank, nullptr);
  const Color published = tank->primary.value();
  const Color drawn = tank->primaryMaterialColor();
  EXPECT_EQ(published, drawn) << "what this peer draws is what it published";
  // Not the colour the bike's template gives its tank: the picker's middle is another one.
  const Color authored = authoredTankColour(local->component<net::NetObject>()->templateName);
  EXPECT_GT(std::abs(published.r - authored.r) + std::abs(published.g - authored.g) +
                std::abs(published.b - authored.b),
            0.1f)
      << "authored " << authored << ", published " << published;
}

}  // namespace
}  // namespace openride::workshop::test
