/*
 * Fills a panel of advertised games from the network. Start-up checks the list address and the
 * connection, sizes the link table to the picture slots and calls Reload, which runs two routines
 * in turn: links first, then pictures. One slot number indexes LinksURL, ImagesURL and
 * targetSprite alike, so the three must keep the same order. The loading sign stays up until the
 * pictures are done or an earlier step fails.
 */
#include "game/ui/recomendacaojogos.h"

#include "core/input/Application.h"
#include "core/log/Log.h"
#include "core/reflect/Settings.h"
#include "core/scene/Engine.h"
#include "core/web/WebClient.h"
#include "game/ui/ExternalLink.h"
#include "game/ui/baserecomenda.h"

namespace openride::ui {

namespace {
constexpr std::size_t kMaxLinkBytes = 2048;

bool isWebAddress(const std::string& address) {
  return address.rfind("http://", 0) == 0 || address.rfind("https://", 0) == 0;
}

bool onLoopback(const std::string& address) {
  return address.rfind("http://127.0.0.1", 0) == 0 || address.rfind("http://localhost", 0) == 0;
}
}  // namespace

void recomendacaojogos::onCreate() {
  defineOperation("Reload", &recomendacaojogos::Reload);
  defineOperation("LoadAd", &recomendacaojogos::LoadAd);
}

// The services a fresh install gets answer on loopback, which needs no network.
void recomendacaojogos::onStart() {
  const std::string list = resolve(gameLinks);
  if (!isWebAddress(list)) {
    // A build without a promotion: nothing to fetch, and nothing went wrong.
    log::info("cross-promotion off: no crossPromoUrl is set for ", gameLinks);
    hideLoading();
    return;
  }
  if (input::Application::networkReachability() == input::NetworkReachability::NotReachable && !onLoopback(list)) {
    log::error("Error: Check your internet connection.");
    hideLoading();
    return;
  }
  // The table needs its size before Reload, because readLinks fills existing entries and never
  // adds any.
  LinksURL.assign(targetSprite.size(), std::string());
  Reload();
}

void recomendacaojogos::Reload() {
  // Stopping the earlier run first keeps two downloads from writing to the same slots.
  stopAllRoutines();
  if (Loading) Loading->setActive(true);
  startRoutine(readLinks());
}

void recomendacaojogos::LoadAd(int id) {
  if (id < 0 || id >= static_cast<int>(LinksURL.size())) return;
  const std::string& link = LinksURL[static_cast<std::size_t>(id)];
  if (link.find("https") != std::string::npos) {
    openExternally(link);
  } else if (baserecomenda* store = Engine::current().findFirst<baserecomenda>()) {
    store->OpenGooglePlay(link);
  }
}

std::string recomendacaojogos::resolve(const std::string& address) {
  if (isWebAddress(address)) return address;
  std::string base = Settings::get("crossPromoUrl");
  // With no base set the address comes back unchanged; a relative one then fails isWebAddress in
  // onStart, which leaves the panel off.
  if (base.empty()) return address;
  if (base.back() != '/') base += '/';
  return base + address;
}

Result<std::vector<std::string>> recomendacaojogos::parseLinks(const std::string& text) {
  std::vector<std::string> links;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    // Either character of a CR LF pair ends a line: in "a\r\nb" the first cut is at 1, an empty
    // line at 2 is dropped, and b starts at 3.
    at = end + 1;
    if (line.empty() || line.rfind("//", 0) == 0 || line.rfind("#", 0) == 0) continue;
    if (line.size() > kMaxLinkBytes) return Error{"web", "a line of the link list is longer than a link"};
    // As unsigned char, UTF-8 bytes from 0x80 up cannot turn negative and be refused as control
    // characters.
    for (unsigned char c : line) {
      if (c < 0x20 || c == 0x7f) return Error{"web", "the link list holds control characters: not a list of links"};
    }
    links.push_back(std::move(line));
  }
  return links;
}

Routine recomendacaojogos::readLinks() {
  Result<std::string> text = co_await web::Web::getText(resolve(gameLinks));
  if (!text) {
    log::error("Network error: ", text.error().message);
    hideLoading();
    co_return;
  }
  Result<std::vector<std::string>> links = parseLinks(text.value());
  if (!links) {
    log::error("Error: link list refused: ", links.error().message);
    hideLoading();
    co_return;
  }
  // The shorter side sets the limit: 3 slots and 5 links keep the first 3 links, while 5 slots and
  // 3 links leave the last 2 slots as they were.
  for (std::size_t i = 0; i < LinksURL.size() && i < links.value().size(); ++i) LinksURL[i] = links.value()[i];
  startRoutine(readPictures());
}

Routine recomendacaojogos::readPictures() {
  for (std::size_t b = 0; b < ImagesURL.size(); ++b) {
    // Pictures are fetched one after another; a failed one is logged and the next is still tried.
    Result<gui::PicturePtr> picture = co_await web::Web::getPicture(resolve(ImagesURL[b]));
    if (picture && b < targetSprite.size() && targetSprite[b]) {
      targetSprite[b]->setPicture(picture.value());
      targetSprite[b]->object().setActive(true);
    } else if (!picture) {
      log::error("Error loading image: ", picture.error().message);
    }
  }
  hideLoading();
}

void recomendacaojogos::hideLoading() {
  if (Loading) Loading->setActive(false);
}

}  // namespace openride::ui
