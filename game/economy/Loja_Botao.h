#pragma once
// The showroom's buy and use buttons for the car on show. Buying checks the
// wallet first and spends the price; when money is short it offers the
// rewarded advert, which grants nothing by itself. The use button shows
// exactly while the car on show is owned, so a car is never used unbought.
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class LOJA;

class Loja_Botao : public Component {
 public:
  OPENRIDE_COMPONENT(Loja_Botao)

  /// Id of the car on show, set by refresh.
  int id = 0;
  /// The last created buttons component.
  static Ref<Loja_Botao> btn_loja;
  Ref<SceneObject> btn_usar;
  Ref<SceneObject> _BTN_COMPRAR;
  /// The showroom; found on first use when the scene leaves it empty.
  Ref<LOJA> loja;
  /// The rewarded advert placement, found in the scene.
  Ref<Component> Rewarded;

  static constexpr const char* kChosenCarKey = "carrosEscolhida";
  static constexpr const char* kChosenCarNameKey = "carroSelecionado";

  template <class F>
  void describe(F& f) {
    f("id", id);
    f("btn_usar", btn_usar);
    f("_BTN_COMPRAR", _BTN_COMPRAR);
    f("loja", loja);
  }

  void onCreate() override;
  void onStart() override;

  /// Called by the showroom whenever a car is put on show.
  void refresh(int carroAtual);
  /// Buys the car on show.
  void comprar();
  /// Makes the car on show the one to use.
  void Usar();

 private:
  LOJA* showroom();
};

}  // namespace openride::economy
