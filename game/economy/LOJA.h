#pragma once
// The car showroom: one car at a time on the turntable spot, paged forwards
// and backwards with wrapping, each car's ownership kept in the preferences
// ("salvarcarros" + car id = "ativo"), and the car on show remembered for the
// next visit ("UltimoCarroID"). The last created showroom is the live one.
#include <string>
#include <vector>

#include "core/reflect/TemplateRef.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class Loja_Botao;

class LOJA : public Component {
 public:
  OPENRIDE_COMPONENT(LOJA)

  /// The live showroom: the last one created.
  static Ref<LOJA> save;
  /// The cars in showroom order; the index is the car id.
  std::vector<TemplateRef> carros;
  /// The price in money of each car, by car id.
  std::vector<int> valores;
  /// The car model on show.
  Ref<SceneObject> carroatualobj;
  /// The shop buttons, found in the scene.
  Ref<Loja_Botao> lojabtn;
  /// Where the car on show stands, and which way it faces.
  Ref<SceneObject> PivoSpawn;
  /// Id of the car on show.
  int carroAtual = 0;

  static constexpr const char* kOwnedKey = "salvarcarros";
  static constexpr const char* kOwnedValue = "ativo";
  static constexpr const char* kLastCarKey = "UltimoCarroID";
  static constexpr const char* kShowroomScene = "city";

  template <class F>
  void describe(F& f) {
    f("carros", carros);
    f("valores", valores);
    f("PivoSpawn", PivoSpawn);
    f("carroAtual", carroAtual);
  }

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  /// The next car, from the last back to the first.
  void Proximo();
  /// The previous car, from the first round to the last.
  void Voltar();
  /// Records car `iddacarros` as owned.
  void salvar(int iddacarros);
  /// Whether car `iddacarros` is owned.
  bool verificar(int iddacarros) const;
  /// Puts car `carroAtual` on show.
  void SpawnCarroAtual();
  /// Loads the showroom scene.
  void Jogar();

  int carCount() const { return static_cast<int>(carros.size()); }

 private:
  void replaceCarOnShow(int step);
};

}  // namespace openride::economy
