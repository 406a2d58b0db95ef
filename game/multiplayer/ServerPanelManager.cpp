/*
 * Fills one lobby row from its `lobby` record and passes a press on it to the lobby browser. The
 * record must be set before onStart(), which reads it once; later changes to it do not reach the
 * texts. Join() compares the versions again itself and does not rely on the tint.
 */
#include "game/multiplayer/ServerPanelManager.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "game/multiplayer/LobbyBrowserRules.h"
#include "game/multiplayer/MultiplayerManager.h"

namespace openride::multiplayer {

namespace {
// An unset holder, or one with no text beneath it, is skipped so the rest of the row still fills.
void setTextOf(const Ref<SceneObject>& holder, const std::string& text) {
  if (!holder) return;
  if (auto* t = holder->componentInSubtree<gui::Text>(true)) t->setText(text);
}
}  // namespace

void ServerPanelManager::onCreate() { defineOperation("Join", &ServerPanelManager::Join); }

void ServerPanelManager::onStart() {
  setTextOf(ServerName, lobby.name);
  const int players = static_cast<int>(lobby.players.size());
  setTextOf(PlayerCount, std::to_string(players) + "/" + std::to_string(lobby.maxPlayers));
  // A room without a version shows only its name and count.
  if (lobby.data.find("VERSION") == lobby.data.end()) return;
  const std::string version = lobby.dataValue("VERSION");
  const std::string own = input::Application::version();
  if (Version) Version->setText("v" + version);
  if (version != own) {
    if (auto* background = component<gui::Image>()) background->setColor(Color{1, 0, 0, 1});
  }
  // A limit of 0 gives 0 instead of a division by zero; 3 players of 5 give 0.6.
  const float ratio = lobby.maxPlayers > 0 ? static_cast<float>(players) / static_cast<float>(lobby.maxPlayers) : 0;
  log::debug(ratio);
  for (const PlayersIndicator& range : Indicators) {
    // The loop does not stop at a match, so where two ranges share an end, such as 0.5, the later
    // one in the list wins.
    if (Indicator && range.min <= ratio && ratio <= range.max) Indicator->setPicturePath(range.img);
  }
  if (roomIsNewer(version, own)) prefs::Preferences::setInt("message", 1);
}

void ServerPanelManager::Join() {
  if (lobby.data.find("VERSION") == lobby.data.end() || lobby.dataValue("VERSION") != input::Application::version())
    return;
  // Hands over only the lobby id; with no browser in the scene the press does nothing.
  if (auto* browser = object().scene().engine().findFirst<MultiplayerManager>()) browser->Join(lobby.id);
}

}  // namespace openride::multiplayer
