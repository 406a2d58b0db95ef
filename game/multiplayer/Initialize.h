#pragma once
// Boot: resets the connection mode to the local game, then initialises the
// cloud services and signs the player in anonymously, so that the lobby
// browser and the relay connector find a signed-in player. A failure leaves
// the game unsigned; hosting tries the sign-in again.
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::multiplayer {

class Initialize : public Component {
 public:
  OPENRIDE_COMPONENT(Initialize)
  template <class F> void describe(F&) {}

  void onStart() override;

 private:
  Routine signIn();
};

}  // namespace openride::multiplayer
