// The car showroom with the real car templates and the real preferences:
// paging with wrapping, the car on show remembered between visits, buying
// with exactly enough and one short, the ownership strings, the use button,
// and the boot lid of the car on show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/gui/Button.h"
#include "core/log/Log.h"
#include "core/scene/Transform.h"
#include "game/economy/DinheiroCarteira.h"
#include "game/economy/LOJA.h"
#include "game/economy/Loja_Botao.h"
#include "game/economy/abrirPortaMala.h"
#include "tests/game/economy/EconomyFixture.h"

namespace openride::economy::test {
namespace {

using prefs::Preferences;

class CarShopTest : public EconomyFixture {
 protected:
  /// Five cars priced 100 to 900, the buttons and a wallet holding `money`, started.
  LOJA& showroom(int money = 0) {
    Preferences::setInt("money", money);
    SceneObject& root = object("Showroom");
    wallet = &root.addComponent<DinheiroCarteira>();
    shop = &root.addComponent<LOJA>();
    for (const char* car : {"car_hatch", "car_sedan", "car_pickup", "police_car", "car_sedan"})
      shop->carros.push_back(TemplateRef{car});
    shop->valores = {100, 300, 500, 700, 900};
    SceneObject& pivot = object("PivoSpawn", &root);
    pivot.transform().setPosition({2, 0, 5});
    shop->PivoSpawn = Ref<SceneObject>(&pivot);
    SceneObject& canvas = object("Canvas", &root);
    buttons = &canvas.addComponent<Loja_Botao>();
    buy = &object("_BTN_COMPRAR", &canvas);
    use = &object("btn_usar", &canvas, false);
    buttons->_BTN_COMPRAR = Ref<SceneObject>(buy);
    buttons->btn_usar = Ref<SceneObject>(use);
    frame();
    return *shop;
  }
  void leaveShowroom() {
    engine.destroy(shop->object());
    frame();
  }
  /// The car models standing in the scene.
  std::vector<SceneObject*> carsOnShow() {
    std::vector<SceneObject*> cars;
    for (SceneObject* o : engine.activeScene().rootObjects())
      if (o->name().rfind("Car", 0) == 0 || o->name() == "PoliceCar") cars.push_back(o);
    return cars;
  }

  DinheiroCarteira* wallet = nullptr;
  LOJA* shop = nullptr;
  Loja_Botao* buttons = nullptr;
  SceneObject* buy = nullptr;
  SceneObject* use = nullptr;
};

TEST_F(CarShopTest, PagingWrapsAtBothEndsAndKeepsOneCarOnShow) {
  LOJA& s = showroom();
  EXPECT_EQ(s.carroAtual, 0) << "a first visit opens on car 0";
  for (int i = 0; i < 4; ++i) s.Proximo();
  EXPECT_EQ(s.carroAtual, 4);
  s.Proximo();
  EXPECT_EQ(s.carroAtual, 0);
  s.Voltar();
  EXPECT_EQ(s.carroAtual, 4);
  EXPECT_EQ(buttons->id, 4);
  frame();  // the replaced models are gone at the end of the frame
  const std::vector<SceneObject*> cars = carsOnShow();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_EQ(cars[0], s.carroatualobj.get());
  EXPECT_EQ(cars[0]->name(), "CarSedan");
  EXPECT_EQ(cars[0]->transform().position(), (Vec3{2, 0, 5}));
}

TEST_F(CarShopTest, TheShowroomReopensOnTheCarItWasLeftOn) {
  struct Case {
    const char* what;
    std::function<void()> before;
    int opensOn;
  };
  const Case cases[] = {
      {"left on car 3", [this] { shop->Proximo(), shop->Proximo(), shop->Proximo(); }, 3},
      {"left on car 0", [] {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::deleteAll();
    showroom();
    c.before();
    leaveShowroom();
    reopenPreferences();
    EXPECT_EQ(Preferences::getInt("UltimoCarroID", -1), c.opensOn);
    EXPECT_EQ(showroom().carroAtual, c.opensOn);
    leaveShowroom();
  }
  // A remembered car the list no longer has opens the first one.
  Preferences::setInt("UltimoCarroID", 9);
  log::Capture log;
  EXPECT_EQ(showroom().carroAtual, 0);
  EXPECT_TRUE(log.contains("`UltimoCarroID`", log::Level::Warn));
}

TEST_F(CarShopTest, BuyingSpendsThePriceOnlyWhenItCanBePaid) {
  struct Case {
    const char* what;
    int money;
    int car;
    int moneyAfter;
    bool bought;
  };
  const Case cases[] = {
      {"car 2 for 500 with 600", 600, 2, 100, true},
      {"exactly the price", 500, 2, 0, true},
      {"one short", 499, 2, 499, false},
      {"car 0 for 100 with nothing", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::deleteAll();
    LOJA& s = showroom(c.money);
    for (int i = 0; i < c.car; ++i) s.Proximo();
    buttons->comprar();
    EXPECT_EQ(wallet->money, c.moneyAfter);
    EXPECT_EQ(Preferences::getInt("money", -1), c.moneyAfter);
    const std::string key = "salvarcarros" + std::to_string(c.car);
    EXPECT_EQ(Preferences::getString(key, "none"), c.bought ? "ativo" : "none");
    EXPECT_EQ(buy->isActiveOwn(), !c.bought);
    EXPECT_EQ(use->isActiveOwn(), c.bought);
    leaveShowroom();
  }
}

TEST_F(CarShopTest, ShortOfMoneyOffersTheRewardedAdvertAndBuysNothing) {
  SceneObject& ads = object("Rewarded");
  auto& placement = ads.addComponent<RecordingPlacement>();
  showroom(50);
  log::Capture log;
  buttons->comprar();
  EXPECT_EQ(placement.calls, "show;load;");
  EXPECT_TRUE(log.contains("sem dinheiro"));
  EXPECT_FALSE(shop->verificar(0));
  EXPECT_EQ(wallet->money, 50);
}

TEST_F(CarShopTest, OnlyTheExactOwnershipTextCountsAndAnOwnedCarIsNotSoldTwice) {
  Preferences::setString("salvarcarros1", "Ativo");
  Preferences::setInt("salvarcarros2", 1);  // a damaged store: a number where the text goes
  Preferences::setString("salvarcarros3", "ativo");
  LOJA& s = showroom(1000);
  EXPECT_FALSE(s.verificar(0));
  EXPECT_FALSE(s.verificar(1));
  log::Capture log;
  EXPECT_FALSE(s.verificar(2));
  EXPECT_TRUE(log.contains("`salvarcarros2`", log::Level::Warn));
  EXPECT_TRUE(s.verificar(3));
  // Paging onto an owned car hides the buy button and offers the use button; back again, the reverse.
  s.Proximo(), s.Proximo(), s.Proximo();
  EXPECT_FALSE(buy->isActiveOwn());
  EXPECT_TRUE(use->isActiveOwn());
  buttons->comprar();
  EXPECT_EQ(wallet->money, 1000) << "an owned car is not charged again";
  s.Proximo();
  EXPECT_TRUE(buy->isActiveOwn());
  EXPECT_FALSE(use->isActiveOwn());
}

TEST_F(CarShopTest, UsingAnOwnedCarRecordsItAndAnUnownedOneIsRefused) {
  LOJA& s = showroom(300);
  s.Proximo();
  buttons->Usar();
  EXPECT_FALSE(Preferences::hasKey("carrosEscolhida")) << "car 1 is not owned yet";
  buttons->comprar();
  buttons->Usar();
  EXPECT_EQ(Preferences::getInt("carrosEscolhida", -1), 1);
  EXPECT_EQ(Preferences::getString("carroSelecionado", ""), "car_sedan");
}

TEST_F(CarShopTest, AContentFaultInThePricesSellsNothing) {
  LOJA& s = showroom(1000);
  s.valores = {-500, 300};
  log::Capture log;
  buttons->comprar();  // car 0 at a negative price would pay the buyer
  s.Proximo(), s.Proximo();
  buttons->comprar();  // car 2 has no price at all
  EXPECT_EQ(wallet->money, 1000);
  EXPECT_FALSE(s.verificar(0));
  EXPECT_FALSE(s.verificar(2));
  EXPECT_EQ(log.texts(log::Level::Error).size(), 2u);
}

TEST_F(CarShopTest, TheBootLidEasesTowardsItsTargetAndAPressBackTurnsItRound) {
  LOJA& s = showroom();
  SceneObject& botao = object("Botao");
  auto& button = botao.addComponent<gui::Button>();
  SceneObject& lidObject = object("BootLidMover");
  auto& lid = lidObject.addComponent<abrirPortaMala>();
  lid.RotacAberto = {-60, 0, 0};
  lid.RotacFechada = {0, 0, 0};
  lid.Botao = Ref<SceneObject>(&botao);
  frame();
  Transform* pivot = s.carroatualobj->transform().findDeep("BootLid");
  ASSERT_NE(pivot, nullptr);
  const Quat open = Quat::euler({-60, 0, 0});
  const float before = Quat::angle(pivot->localRotation(), open);
  button.onClick.invoke();
  for (int i = 0; i < 10; ++i) frame();
  const float partly = Quat::angle(pivot->localRotation(), open);
  EXPECT_LT(partly, before - 5) << "it eases open";
  EXPECT_GT(partly, 5.0f) << "and has not got there in a sixth of a second";
  button.onClick.invoke();  // shut again before it has finished opening
  for (int i = 0; i < 10; ++i) frame();
  EXPECT_GT(Quat::angle(pivot->localRotation(), open), partly);
  // The next car on show is a new model, shut.
  button.onClick.invoke();
  s.Proximo();
  frame();
  EXPECT_FALSE(lid.NDS);
  Transform* next = s.carroatualobj->transform().findDeep("BootLid");
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(lid.PortaMalas.get(), &next->object());
}

}  // namespace
}  // namespace openride::economy::test
