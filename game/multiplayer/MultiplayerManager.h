#pragma once
// The menu's page of rooms: lists the open lobbies newest first, loads the
// next page when the list is scrolled to its end, checks a new room's name,
// and hosts or joins by storing the connection preferences and loading the
// city, where the relay connector reads them.
#include <optional>
#include <string>
#include <vector>

#include "core/gui/Text.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "core/services/LobbyQueryOptions.h"
#include "core/time/Routine.h"

namespace openride::multiplayer {

inline constexpr const char* kCityScene = "CytyPlay";

class MultiplayerManager : public Component {
 public:
  OPENRIDE_COMPONENT(MultiplayerManager)

  Ref<SceneObject> ContentParent;
  /// The room row, an inactive object of the scene with a ServerPanelManager.
  Ref<SceneObject> serverPanelTemplate;
  Ref<gui::Text> ServerName;
  /// The player-limit choice: a text, or a dropdown whose chosen option is read.
  Ref<SceneObject> PlayerAmount;
  Ref<SceneObject> warning;
  Ref<SceneObject> DesatualizadoMessage;

  template <class F> void describe(F& f) {
    f("ContentParent", ContentParent);
    f("serverPanelTemplate", serverPanelTemplate);
    f("ServerName", ServerName);
    f("PlayerAmount", PlayerAmount);
    f("warning", warning);
    f("DesatualizadoMessage", DesatualizadoMessage);
  }

  std::optional<std::vector<services::Lobby>> lobbies;
  services::LobbyQueryOptions queryOptions;
  services::LobbyQueryPage response;
  bool refreshing = false;

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  Routine Refresh();
  void Continue(float v);
  Routine LoadSalas();
  void Host();
  void Join(std::string lobby);

 private:
  Routine leaveOldLobbies();
  void addRows(const std::vector<services::Lobby>& rooms);
  std::string playerAmountText() const;
};

}  // namespace openride::multiplayer
