/*
 * Runs one check as a routine at start: it fetches the store page, verifies that it describes this
 * package, then compares the installed version with minimumVersion. Failed requests and refused
 * pages end in the same debug message and leave the menu untouched. The version found on the page
 * is only tested for presence; the comparison uses the scene's own minimum.
 */
#include "game/ui/UpdateChecker.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/web/WebClient.h"
#include "game/ui/ExternalLink.h"
#include "game/ui/StorePage.h"

namespace openride::ui {

namespace {
constexpr std::size_t kMaxDocumentBytes = 4096;

std::vector<std::pair<std::string, std::string>> englishPage() { return {{"Accept-Language", "en"}}; }
}  // namespace

void UpdateChecker::onCreate() { defineOperation("atualizaçao", &UpdateChecker::atualizaçao); }

void UpdateChecker::onStart() { startRoutine(check()); }

bool UpdateChecker::IsUpdateNeeded(const std::string& currentVersion) const {
  return currentVersion.compare(minimumVersion) < 0;
}

// An address set in the scene takes precedence over the one built from the settings.
std::string UpdateChecker::updatePage() const {
  return playStoreURL.empty() ? storePageOf(packageName) : playStoreURL;
}

void UpdateChecker::atualizaçao() { openExternally(updatePage()); }

std::string UpdateChecker::refusalOf(const std::string& page, const std::string& packageName) {
  // Size is tested before any parsing; exactly 4096 bytes still passes.
  if (page.size() > kMaxDocumentBytes) return "the store page is larger than a version document";
  std::string package = versionDocumentValue(page, "package");
  if (package != packageName) return "the store page is not the version document of " + packageName;
  // A missing version line and one without a value both end here, as the lookup returns an empty
  // string for either.
  if (versionDocumentValue(page, "version").empty()) return "the version document of " + packageName + " is empty";
  return {};
}

std::string UpdateChecker::storePageRequest(const std::string& packageName) {
  std::string page = storePageOf(packageName);
  return page.empty() ? page : page + "?hl=en";
}

Routine UpdateChecker::check() {
  const std::string currentVersion = input::Application::version();
  const std::string address = storePageRequest(packageName);
  // With no address, an already failed task stands in for the request, so the code below has one
  // error path.
  Task<std::string> request = address.empty()
                                  ? Task<std::string>::ready(Error{web::kConnectionError, "no storePageUrl is set"})
                                  : web::Web::getText(address, englishPage());
  Result<std::string> page = co_await request;
  // A reply that is not our store page counts as a failed request: whatever
  // answered, it says nothing about this game.
  if (page) {
    // Replacing the result with an error sends a refused page through the failure branch below.
    if (std::string why = refusalOf(page.value(), packageName); !why.empty()) page = Error{web::kProtocolError, why};
  }
  if (!page) {
    log::debug("Erro ao verificar atualização: ", page.error().message);
    co_return;
  }
  if (!IsUpdateNeeded(currentVersion)) {
    log::debug("Seu jogo está atualizado!");
    co_return;
  }
  log::debug("Há uma nova versão disponível na Google Play Store!");
  // Without a text element the routine stops here, so neither the panel nor the browser opens.
  if (!updateText) co_return;
  for (Ref<SceneObject>& o : updatePanel) {
    if (o) o->setActive(true);
  }
  updateText->setText("Uma nova atualização está disponível! Clique aqui para atualizar.");
  openExternally(updatePage());
}

}  // namespace openride::ui
