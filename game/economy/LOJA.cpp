/*
 * Pages through a list of car templates, one model at a time. Start reads the remembered index and
 * spawns that car; Proximo and Voltar destroy the model, step the index and spawn again, and each
 * spawn refreshes the shop buttons.
 */
#include "game/economy/LOJA.h"

#include "core/log/Log.h"
#include "core/prefs/CheckedRead.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Template.h"
#include "game/economy/Loja_Botao.h"

namespace openride::economy {

using prefs::Preferences;

Ref<LOJA> LOJA::save;

void LOJA::onCreate() {
  save = Ref<LOJA>(this);
  defineOperation("Proximo", &LOJA::Proximo);
  defineOperation("Voltar", &LOJA::Voltar);
  defineOperation("SpawnCarroAtual", &LOJA::SpawnCarroAtual);
  defineOperation("Jogar", &LOJA::Jogar);
}

void LOJA::onStart() {
  // At start rather than creation: the buttons may come later in the scene file.
  lojabtn = Ref<Loja_Botao>(Engine::current().findFirst<Loja_Botao>(true));
  // A remembered car the list no longer has opens on the first one.
  carroAtual = prefs::readIndex(kLastCarKey, carCount());
  SpawnCarroAtual();
}

void LOJA::onDestroy() {
  // With an empty list there is no valid index to remember, so the stored one is kept.
  if (carCount() > 0) Preferences::setInt(kLastCarKey, carroAtual);
}

void LOJA::SpawnCarroAtual() {
  if (carroAtual < 0 || carroAtual >= carCount()) return;
  Vec3 at;
  Quat facing;
  if (SceneObject* pivot = PivoSpawn.get()) {
    at = pivot->transform().position();
    facing = pivot->transform().rotation();
  }
  Result<SceneObject*> car = instantiate(carros[carroAtual], at, facing);
  if (!car) {
    log::error("LOJA: ", car.message());
  } else {
    carroatualobj = Ref<SceneObject>(car.value());
  }
  // Runs even when the spawn failed, since the buttons follow carroAtual and not the model.
  if (Loja_Botao* buttons = lojabtn.get()) buttons->refresh(carroAtual);
}

void LOJA::replaceCarOnShow(int step) {
  const int count = carCount();
  if (count == 0) return;
  if (SceneObject* shown = carroatualobj.get()) Engine::current().destroy(*shown);
  carroatualobj = {};
  // A negative remainder stays negative in C++, so count is added before the second one: with 5
  // cars, back from 0 gives -1, then 4; forward from 4 gives 0.
  carroAtual = ((carroAtual + step) % count + count) % count;
  SpawnCarroAtual();
}

void LOJA::Proximo() { replaceCarOnShow(1); }
void LOJA::Voltar() { replaceCarOnShow(-1); }

void LOJA::salvar(int iddacarros) { Preferences::setString(Preferences::indexedKey(kOwnedKey, iddacarros), kOwnedValue); }

bool LOJA::verificar(int iddacarros) const {
  return prefs::readText(Preferences::indexedKey(kOwnedKey, iddacarros)) == kOwnedValue;
}

void LOJA::Jogar() { Engine::current().scenes().load(kShowroomScene); }

}  // namespace openride::economy
