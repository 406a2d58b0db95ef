/*
 * Stores the mode at once, then leaves the sign-in to a routine that waits for the cloud service
 * without holding up onStart. signIn() ends at the first step that fails or proves unnecessary.
 */
#include "game/multiplayer/Initialize.h"

#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/services/CloudServices.h"

namespace openride::multiplayer {

void Initialize::onStart() {
  prefs::Preferences::setInt("Mode", 2);
  startRoutine(signIn());
}

Routine Initialize::signIn() {
  services::CloudServices* cloud = object().scene().engine().service<services::CloudServices>();
  if (!cloud) co_return;
  Result<Done> up = co_await cloud->initialise();
  if (!up) {
    log::debug(up.message());
    co_return;
  }
  // Asked only after initialise() has succeeded; a player who is already signed in keeps that
  // session.
  if (cloud->signIn.isSignedIn()) {
    log::debug("Jogador já autenticado. Não é necessário fazer login novamente.");
    co_return;
  }
  Result<Done> signedIn = co_await cloud->signIn.signInAnonymously();
  if (signedIn) log::debug("Login anônimo bem-sucedido!");
  else log::debug(signedIn.message());
}

}  // namespace openride::multiplayer
