#pragma once
// The backpack the rider of a bike wears, as its owner chose it, and the
// delivery backpack that the delivery jobs switch on and off.
#include <cstdint>
#include <vector>

#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/net/ReplicatedFields.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class CarrMochila : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(CarrMochila)

  static constexpr const char* kKey = "IdMochilas";

  /// One model per backpack, in index order.
  std::vector<Ref<SceneObject>> Mochilas;
  /// The backpack worn: the owner's choice, seen by every peer.
  net::Replicated<std::int32_t> selectedMochilasIndex{this, 0};
  /// 1: the delivery backpack shows; 0: it is hidden.
  int mochilaentrega = 0;
  /// The delivery backpack model.
  Ref<SceneObject> mocshilaentrega;

  template <class F>
  void describe(F& f) {
    f("Mochilas", Mochilas);
    f("selectedMochilasIndex", selectedMochilasIndex);
    f("mochilaentrega", mochilaentrega);
    f("mocshilaentrega", mocshilaentrega);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  /// Hides every backpack, then shows backpack `index` (none outside the list).
  void SelectCharacter(int index);
  void ATIVAMOCRILA() { mochilaentrega = 1; }
  void DESATIVAMOCRILA() { mochilaentrega = 0; }
};

}  // namespace openride::economy
