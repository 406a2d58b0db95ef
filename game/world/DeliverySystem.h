#pragma once
// The city's endless chain of delivery jobs for the local player: a marker at
// a pick-up point, the take button within reach of it, a marker at a delivery
// point, the deliver button within reach of that, a payment into the delivery
// money, and the next pick-up.
#include <string>
#include <vector>

#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "game/world/DeliveryDistance.h"

namespace openride::world {

class DeliverySystem : public Component {
 public:
  OPENRIDE_COMPONENT(DeliverySystem)

  /// How near the rider must be to a marker (m) for its button to show.
  static constexpr float kReach = 4;

  /// Pick-up marker; its child at index 1 is the label with the DeliveryDistance.
  Ref<SceneObject> getPackageTemplate;
  /// Delivery marker; its root is the label with the DeliveryDistance.
  Ref<SceneObject> deliverPackageTemplate;
  Ref<SceneObject> getPackageBtn;
  Ref<SceneObject> deliverPackageBtn;
  Ref<gui::Text> moneyText;
  /// Candidate pick-up and delivery points.
  std::vector<Ref<SceneObject>> getPoints;
  std::vector<Ref<SceneObject>> deliverPoints;
  /// Lowest and highest payment.
  float min = 20;
  float max = 50;

  /// Labels of the current delivery and pick-up markers.
  Ref<DeliveryDistance> deliver;
  Ref<DeliveryDistance> getPackage;
  /// The crash component of the local player's bike, where it has one.
  Ref<Component> mt;
  bool firstTime = false;
  /// The delivery money (preference "Money").
  float moneyAmount = 0;

  template <class F>
  void describe(F& f) {
    f("getPackageTemplate", getPackageTemplate);
    f("deliverPackageTemplate", deliverPackageTemplate);
    f("getPackageBtn", getPackageBtn);
    f("deliverPackageBtn", deliverPackageBtn);
    f("moneyText", moneyText);
    f("getPoints", getPoints);
    f("deliverPoints", deliverPoints);
    f("min", min);
    f("max", max);
    // Read back by the dump and the scenario watches; onStart sets the money from the preferences.
    f("firstTime", firstTime);
    f("moneyAmount", moneyAmount);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  /// Takes the package: hides the take button, places a delivery marker. Bound to getPackageBtn.
  void RandomizeDeliverPackagePoint();
  /// Starts a job: hides the deliver button, places a pick-up marker. Bound to deliverPackageBtn.
  void RandomizeGetPackagePoint();
  /// Pays a random amount into the delivery money. Bound to deliverPackageBtn.
  void AddMoney();

  /// Whether a marker's button shows: within reach and the rider on the bike.
  static bool buttonWanted(float distanceToMarker, bool thrownOff) { return distanceToMarker < kReach && !thrownOff; }
  /// "R$ " and the amount to 2 decimals (ties to even), shortest form, with a decimal comma.
  static std::string moneyLabel(float amount);

 private:
  static void showOnly(SceneObject* button, bool shown);
  /// A point drawn from the list, never its last one (the only one when it has one); none when empty.
  static SceneObject* drawPoint(const std::vector<Ref<SceneObject>>& points);
  void showMoney();
};

}  // namespace openride::world
