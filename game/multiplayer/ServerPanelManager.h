#pragma once
// One row of the lobby browser: the room's name, its players against its
// limit, a fill indicator and its version. A room of another version is tinted
// red and cannot be joined; one of a newer version flags this build outdated.
#include <string>
#include <vector>

#include "core/gui/Image.h"
#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/services/LobbyRecords.h"

namespace openride::multiplayer {

/// A fill range (both ends included) and the picture that shows it.
struct PlayersIndicator {
  float min = 0;
  float max = 0;
  std::string img;

  template <class F> void describe(F& f) {
    f("min", min);
    f("max", max);
    f("img", img);
  }
};

class ServerPanelManager : public Component {
 public:
  OPENRIDE_COMPONENT(ServerPanelManager)

  Ref<SceneObject> ServerName;
  Ref<SceneObject> PlayerCount;
  Ref<gui::Text> Version;
  Ref<gui::Image> Indicator;
  std::vector<PlayersIndicator> Indicators;

  template <class F> void describe(F& f) {
    f("ServerName", ServerName);
    f("PlayerCount", PlayerCount);
    f("Version", Version);
    f("Indicator", Indicator);
    f("Indicators", Indicators);
  }

  services::Lobby lobby;

  void onCreate() override;
  void onStart() override;
  void Join();
};

}  // namespace openride::multiplayer
