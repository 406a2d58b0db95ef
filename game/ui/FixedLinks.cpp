/*
 * Opens each link component's address through openExternally, and switches the detector's object
 * on when the component starts.
 */
#include "game/ui/FixedLinks.h"

#include "core/scene/SceneObject.h"
#include "game/ui/ExternalLink.h"

namespace openride::ui {

void outrojogos::linkSend() { openExternally(link); }

void OpenLink::OpenTheLink() { openExternally(linkToOpen); }

void PlataformaDetector::onStart() {
  if (objetoParaManipular) objetoParaManipular->setActive(true);
}

}  // namespace openride::ui
