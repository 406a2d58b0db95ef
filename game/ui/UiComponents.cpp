/*
 * Gathers the UI component types and registers them with the component registry in a single call.
 * It holds no state of its own; each type's header is included because the registration template
 * needs the complete type.
 */
#include "game/ui/UiComponents.h"

#include "core/reflect/ComponentRegistry.h"
#include "game/ui/AbrirFechar.h"
#include "game/ui/ActivateObject.h"
#include "game/ui/ControleSom.h"
#include "game/ui/DisableAndEnable.h"
#include "game/ui/FecharJogo.h"
#include "game/ui/FixedLinks.h"
#include "game/ui/GameController.h"
#include "game/ui/GerenciadorPainel.h"
#include "game/ui/Movebox.h"
#include "game/ui/OptionsMenu.h"
#include "game/ui/PauseMenuKey.h"
#include "game/ui/PlayerSettings.h"
#include "game/ui/ScreensRandomizer.h"
#include "game/ui/TextController.h"
#include "game/ui/ToggleObject.h"
#include "game/ui/TrocarCena.h"
#include "game/ui/UIButtonAnimation.h"
#include "game/ui/UpdateChecker.h"
#include "game/ui/VersionDisplay.h"
#include "game/ui/baserecomenda.h"
#include "game/ui/recomendacaojogos.h"

namespace openride::ui {

// A new UI component needs both its include above and a line here. One header can supply several
// types: outrojogos, OpenLink and PlataformaDetector all come from FixedLinks.h. PauseMenuKey
// requires references to a GameController and an OptionsMenu, so a scene that uses it needs those
// two types registered as well.
void registerUiComponents() {
  registerComponent<AbrirFechar>();
  registerComponent<ActivateObject>();
  registerComponent<ToggleObject>();
  registerComponent<DisableAndEnable>();
  registerComponent<UIButtonAnimation>();
  registerComponent<Movebox>();
  registerComponent<ScreensRandomizer>();
  registerComponent<TextController>();
  registerComponent<TrocarCena>();
  registerComponent<baserecomenda>();
  registerComponent<OptionsMenu>();
  registerComponent<PlayerSettings>();
  registerComponent<ControleSom>();
  registerComponent<GameController>();
  registerComponent<FecharJogo>();
  registerComponent<PauseMenuKey>();
  registerComponent<UpdateChecker>();
  registerComponent<VersionDisplay>();
  registerComponent<recomendacaojogos>();
  registerComponent<GerenciadorPainel>();
  registerComponent<outrojogos>();
  registerComponent<OpenLink>();
  registerComponent<PlataformaDetector>();
}

}  // namespace openride::ui
