// From the start scene to a ride, as a player goes, scripted with the
// committed scenario content/scenarios/menu_to_ride.json: the start scene
// hands over to the menu, the arrows and the select button pick the ridden
// bike (a locked one cannot be picked), and a click on play loads the riding
// scene with the one local bike, made from the template of the bike picked.
// The presses go through the pointer path, at the buttons' places on the screen.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/ScenarioRunner.h"
#include "core/log/Log.h"
#include "tests/support/GameContentWorld.h"

namespace openride {
namespace {

using Json = nlohmann::json;

class MenuToRideTest : public ::testing::Test, protected test::GameContentWorld {
 protected:
  static void SetUpTestSuite() { registerContentTypes(); }
  void SetUp() override { ASSERT_TRUE(sceneListRegistered); }

  /// Runs a committed scenario from the first scene of the list; its lines in order.
  std::vector<Json> run(int& exitCode, const std::string& scenario = "content/scenarios/menu_to_ride.json") {
    std::stringstream out;
    exitCode = app::runScenario(engine, *platform, scenario, "", out);
    std::vector<Json> lines;
    for (std::string line; std::getline(out, line);) lines.push_back(Json::parse(line));
    return lines;
  }
};

TEST_F(MenuToRideTest, StartLeadsToTheMenuWhereTheGarageChoosesAndPlayRidesOneLocalBike) {
  log::Capture log;
  int exitCode = -1;
  std::vector<Json> lines = run(exitCode);
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(log.texts(log::Level::Error), std::vector<std::string>{});
  ASSERT_EQ(lines.size(), 10u);  // 5 s, a line every half second
  auto at = [&](double t) -> const Json& { return lines.at(static_cast<std::size_t>(t * 2 + 0.5) - 1); };

  // The start scene, with the consent recorded, until its 2 s delay has passed.
  EXPECT_EQ(at(2.0)["scene"], "Start");
  EXPECT_EQ(at(2.0)["prefs"]["npa"], 0);
  // The menu, on the first bike.
  const Json& menu = at(2.5);
  EXPECT_EQ(menu["scene"], "1Menu");
  EXPECT_EQ(menu["watch"]["SelectMoto.SelectedIndexBike"], 0);
  EXPECT_EQ(menu["watch"]["Object:SubscribePanel0.active"], false);
  // Bike 1 selected; bike 2 is locked, so its panel shows and select does nothing.
  const Json& chosen = at(3.0);
  EXPECT_EQ(chosen["watch"]["SelectMoto.SelectedIndexBike"], 2);
  EXPECT_EQ(chosen["watch"]["Object:SubscribePanel0.active"], true);
  EXPECT_EQ(chosen["prefs"]["IdBike"], 1);
  EXPECT_EQ(chosen["prefs"]["Selected"], 2);
  // Play: a local game in the riding scene, with one bike, ours, and still so
  // after the play button's delayed reload would have come (the menu is gone).
  for (double t : {3.5, 5.0}) {
    SCOPED_TRACE(t);
    EXPECT_EQ(at(t)["scene"], "CytyPlay");
    EXPECT_EQ(at(t)["prefs"]["Mode"], 2);
    EXPECT_EQ(at(t)["prefs"]["IdBike"], 1);
    ASSERT_EQ(at(t)["bikes"].size(), 1u);
    EXPECT_EQ(at(t)["bikes"][0]["local"], true);
    // The bike selected in the garage, bike 1, the pedal bike, is the one ridden.
    EXPECT_EQ(at(t)["watch"]["NetObject.templateName"], "bicycle");
  }
}

// content/scenarios/outfit_to_ride.json: on the outfit screen the player
// confirms helmet 1, pages to backpack 1 (a reward's item, so its select
// button is gone and the press does nothing), closes the screen and plays.
TEST_F(MenuToRideTest, TheConfirmedHelmetIsWornInTheCityAndARewardItemIsNotTakenForFree) {
  log::Capture log;
  int exitCode = -1;
  std::vector<Json> lines = run(exitCode, "content/scenarios/outfit_to_ride.json");
  ASSERT_EQ(exitCode, 0);
  EXPECT_EQ(log.texts(log::Level::Error), std::vector<std::string>{});
  ASSERT_EQ(lines.size(), 8u);
  const Json& menu = lines.at(5);  // 3.0 s
  EXPECT_EQ(menu["scene"], "1Menu");
  EXPECT_EQ(menu["prefs"]["IdCapacetes"], 1);
  EXPECT_EQ(menu["watch"]["SelttMochila.selectedMochilasIndex"], 1) << "backpack 1 is on show";
  EXPECT_TRUE(menu["prefs"]["IdMochilas"].is_null()) << "and was not confirmed";
  for (std::size_t i : {6u, 7u}) {
    SCOPED_TRACE(lines.at(i)["t"].dump());
    EXPECT_EQ(lines.at(i)["scene"], "CytyPlay");
    EXPECT_EQ(lines.at(i)["watch"]["MeusCapacetes.selectedCapacetesIndex"], 1);
    EXPECT_EQ(lines.at(i)["watch"]["CarrMochila.selectedMochilasIndex"], 0);
  }
}

}  // namespace
}  // namespace openride
