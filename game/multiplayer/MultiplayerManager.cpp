/*
 * Runs the menu's room list and hands the player's choice to the city scene through preferences.
 * Refresh() clears the rows, asks for the first page and keeps both the query and its response;
 * Continue() starts LoadSalas(), which repeats that query with the response's continuation token
 * and adds the next rows. Host() and Join() store their values before loading the scene, with mode
 * 0 for hosting and 1 for joining.
 */
#include "game/multiplayer/MultiplayerManager.h"

#include <charconv>

#include "core/gui/Dropdown.h"
#include "core/log/Log.h"
#include "core/prefs/Preferences.h"
#include "core/scene/Engine.h"
#include "core/scene/Scenes.h"
#include "core/scene/Template.h"
#include "core/services/CloudServices.h"
#include "game/multiplayer/LobbyBrowserRules.h"
#include "game/multiplayer/ServerPanelManager.h"

namespace openride::multiplayer {

namespace {
services::CloudServices* cloudOf(const Component& c) {
  return c.object().scene().engine().service<services::CloudServices>();
}
}  // namespace

void MultiplayerManager::onCreate() {
  defineOperation("Refresh", std::function<void()>([this] { startRoutine(Refresh()); }));
  defineOperation("Continue", &MultiplayerManager::Continue);
  defineOperation("Host", &MultiplayerManager::Host);
  defineOperation("Join", &MultiplayerManager::Join);
}

void MultiplayerManager::onStart() { startRoutine(leaveOldLobbies()); }

Routine MultiplayerManager::leaveOldLobbies() {
  // A room left by a crash or a lost connection still counts this player in.
  services::CloudServices* cloud = cloudOf(*this);
  if (!cloud || !cloud->signIn.isSignedIn()) co_return;
  Result<std::vector<std::string>> joined = co_await cloud->lobbies.getJoinedLobbies();
  if (!joined) co_return;
  for (const std::string& id : joined.value()) {
    Result<Done> left = co_await cloud->lobbies.removePlayer(id, cloud->signIn.playerId());
    // One failed removal ends the clean-up, and the rooms after it in the list are not tried.
    if (!left) co_return;
  }
}

void MultiplayerManager::onUpdate() {
  if (prefs::Preferences::getInt("message", 0) == 1) {
    // Cleared as soon as it is seen, so one request opens the notice once and not again on every
    // frame.
    prefs::Preferences::setInt("message", 0);
    if (DesatualizadoMessage) DesatualizadoMessage->setActive(true);
  }
}

void MultiplayerManager::addRows(const std::vector<services::Lobby>& rooms) {
  if (!ContentParent || !serverPanelTemplate) return;
  Transform& content = ContentParent->transform();
  for (const services::Lobby& room : rooms) {
    Result<SceneObject*> row = instantiate(*serverPanelTemplate, &content);
    if (!row) {
      log::error(row.message());
      continue;
    }
    // The room is handed over while the row is still inactive, so the panel has its lobby by the
    // time it is switched on.
    if (auto* panel = row.value()->component<ServerPanelManager>()) panel->lobby = room;
    row.value()->setActive(true);
  }
}

Routine MultiplayerManager::Refresh() {
  services::CloudServices* cloud = cloudOf(*this);
  if (!cloud || !cloud->signIn.isSignedIn()) co_return;
  Engine& engine = object().scene().engine();
  if (ContentParent) {
    // Destruction waits for the end of the frame, so the child list can be walked here. The old
    // rows go before the reply arrives, and a failed query leaves the list empty.
    for (Transform* child : ContentParent->transform().children()) engine.destroy(child->object());
  }
  services::LobbyQueryOptions options;
  options.sampleResults = false;
  // More than -1 free slots holds from 0 upwards, so full rooms are listed too.
  options.filters.push_back({lobbywire::Field::AvailableSlots, "-1", lobbywire::Compare::Gt});
  options.order.push_back({false, lobbywire::Field::Created});
  // Kept for LoadSalas(), which must send the same filter and order and changes only the token.
  queryOptions = options;
  Result<services::LobbyQueryPage> page = co_await cloud->lobbies.queryLobbies(queryOptions);
  if (!page) {
    log::debug(page.message());
    co_return;
  }
  response = page.value();
  lobbies = response.results;
  addRows(*lobbies);
}

void MultiplayerManager::Continue(float v) {
  // A scroll value of 0.1 or less means the end of the list is in view. The refreshing flag turns
  // away further scroll events while a page is loading, and an empty last page stops the paging
  // until Refresh() finds rooms.
  if (!lobbies || v > 0.1f || refreshing || lobbies->empty()) return;
  log::debug(v);
  refreshing = true;
  startRoutine(LoadSalas());
}

Routine MultiplayerManager::LoadSalas() {
  co_await WaitRealSeconds{1.2f};
  services::CloudServices* cloud = cloudOf(*this);
  if (!cloud) co_return;
  queryOptions.continuationToken = response.continuationToken;
  log::debug(queryOptions.continuationToken);
  Task<services::LobbyQueryPage> query = cloud->lobbies.queryLobbies(queryOptions);
  log::debug("Completing");
  Result<services::LobbyQueryPage> page = co_await query;
  if (!page) co_return;  // stays refreshing: no more pages until the menu is entered again
  log::debug("Complete");
  response = page.value();
  lobbies = response.results;
  addRows(*lobbies);
  refreshing = false;
}

// A Text wins over a Dropdown when the object has both. With neither, the empty result makes
// Host() stop at its number check.
std::string MultiplayerManager::playerAmountText() const {
  if (!PlayerAmount) return {};
  if (auto* text = PlayerAmount->component<gui::Text>()) return text->text;
  if (auto* choice = PlayerAmount->component<gui::Dropdown>()) return choice->selectedText();
  return {};
}

void MultiplayerManager::Host() {
  std::string name = ServerName ? ServerName->text : std::string();
  // Our input display has no end marker of its own; the rule counts one, as players have always typed.
  if (name.find(kInputEndMarker) == std::string::npos) name += kInputEndMarker;
  if (!roomNameAccepted(name)) {
    if (warning) warning->setActive(true);
    return;
  }
  prefs::Preferences::setInt("Mode", 0);
  // The end marker added above is stored as part of the name.
  prefs::Preferences::setString("LobbyName", name);
  const std::string amount = playerAmountText();
  int players = 0;
  const auto [end, fault] = std::from_chars(amount.data(), amount.data() + amount.size(), players);
  // The whole text has to be a number that fits an int: "8" goes on, while "8 players" or an empty
  // text ends here without loading the city.
  if (fault != std::errc() || end != amount.data() + amount.size()) return;
  prefs::Preferences::setInt("LobbyMaxPlayers", players);
  if (Result<Done> loaded = SceneManager::load(kCityScene); !loaded) log::error(loaded.message());
}

void MultiplayerManager::Join(std::string lobby) {
  prefs::Preferences::setInt("Mode", 1);
  log::debug("LobbyCode: ", lobby);
  prefs::Preferences::setString("ID", lobby);
  if (Result<Done> loaded = SceneManager::load(kCityScene); !loaded) log::error(loaded.message());
}

}  // namespace openride::multiplayer
