#pragma once
// The skin shop: skins bought with wallet money, each one's ownership kept in
// the preferences ("skin" + index = "active"), and a reset that takes every
// skin back. When money is short it offers the rewarded advert and records
// the skin wanted, which grants nothing by itself.
//
// A skin already owned is not sold again (its buy button stays on screen),
// and a price that is negative or not a number puts the skin off sale; a
// price with a fraction is charged rounded up to the next whole money.
#include <optional>
#include <vector>

#include "core/audio/AudioSource.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class lojaskins : public Component {
 public:
  OPENRIDE_COMPONENT(lojaskins)

  /// Per skin, the object shown while the skin is not owned.
  std::vector<Ref<SceneObject>> skins;
  /// The rewarded advert placement, found in the scene at start.
  Ref<Component> AdsControllerSt;
  /// Price of each skin in money.
  std::vector<float> custodointem;
  /// The purchase sound.
  Ref<audio::AudioSource> comprei;

  static constexpr const char* kOwnedKey = "skin";
  static constexpr const char* kOwnedValue = "active";
  static constexpr const char* kResetValue = "desativado";
  static constexpr const char* kPendingRewardKey = "recompensa";
  static constexpr const char* kPendingRewardValue = "liberItem";
  static constexpr const char* kPendingSkinKey = "skinID";

  template <class F>
  void describe(F& f) {
    f("skins", skins);
    f("custodointem", custodointem);
    f("comprei", comprei);
  }

  void onCreate() override;
  void onStart() override;

  /// Buys skin `id`.
  void saveSkin(int id);
  /// Shows each skin's object exactly while the skin is not owned.
  void Atualizar();
  /// Takes every skin back (the money is not returned).
  void DeletarSaveSkin();

  bool owned(int id) const;
  /// The price of skin `id` in whole money, or nothing when it is off sale.
  std::optional<int> priceOf(int id) const;
};

}  // namespace openride::economy
