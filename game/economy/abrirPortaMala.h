#pragma once
// The boot lid of the car on show, eased open or shut by a button. The
// showroom makes a new car model on every page, so when `PortaMalas` is not
// set (or its car is gone) the lid followed is the "BootLid" pivot of the
// showroom's car on show, and a new model starts shut.
#include "core/math/Vec3.h"
#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::economy {

class abrirPortaMala : public Component {
 public:
  OPENRIDE_COMPONENT(abrirPortaMala)

  /// The boot lid (its hinge pivot).
  Ref<SceneObject> PortaMalas;
  /// Local Euler angles of the open lid, degrees.
  Vec3 RotacAberto;
  /// Local Euler angles of the closed lid, degrees.
  Vec3 RotacFechada;
  /// The object carrying the toggle button.
  Ref<SceneObject> Botao;
  /// True: open.
  bool NDS = false;

  /// The car models' lid pivot, looked up on the car on show.
  static constexpr const char* kLidPivotName = "BootLid";

  template <class F>
  void describe(F& f) {
    f("PortaMalas", PortaMalas);
    f("RotacAberto", RotacAberto);
    f("RotacFechada", RotacFechada);
    f("Botao", Botao);
    f("NDS", NDS);
  }

  void onCreate() override { defineOperation("AbrirFecharPortaMalas", &abrirPortaMala::AbrirFecharPortaMalas); }
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  void AbrirFecharPortaMalas() { NDS = !NDS; }

 private:
  SceneObject* lid();

  int clickListener_ = 0;
  Ref<SceneObject> followedCar_;
};

}  // namespace openride::economy
