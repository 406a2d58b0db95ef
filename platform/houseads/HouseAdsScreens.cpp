/*
 * Builds the banner and full-screen adverts as canvases of interface elements, and runs the
 * full-screen countdown. The builders return the canvas root, which the caller must destroy to
 * take the advert down, since it survives scene loads. Presses and the end of the countdown come
 * back through the callbacks handed in; nothing here reports events or grants rewards itself.
 */
#include "platform/houseads/HouseAdsScreens.h"

#include <cmath>

#include "core/gui/Button.h"
#include "core/gui/Canvas.h"
#include "core/gui/Image.h"
#include "core/gui/RectLayout.h"
#include "core/gui/Text.h"
#include "core/scene/Engine.h"
#include "core/time/Time.h"

namespace openride::houseads {
namespace {

// Laid out for a 1280 x 720 screen and scaled with its height, as the game's own
// canvases are: a standard banner is then 320 x 50 pixels at 720 lines.
constexpr Vec2 kReference{1280, 720};

// With equal anchors, size is the element's whole extent. With anchors running from 0 to 1 the
// element stretches with its parent and size is added to that span, so a size of 0 fills the
// parent exactly.
gui::RectLayout& place(SceneObject& object, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  auto& r = object.addComponent<gui::RectLayout>();
  r.anchorMin = anchorMin;
  r.anchorMax = anchorMax;
  r.pivot = pivot;
  r.anchoredPosition = position;
  r.extraSize = size;
  return r;
}

SceneObject& advertCanvas(Engine& engine, const char* name) {
  SceneObject& root = engine.createObject(name);
  auto& canvas = root.addComponent<gui::Canvas>();
  canvas.referenceResolution = kReference;
  canvas.sortOrder = kAdvertCanvasOrder;
  canvas.heightWeight = 1;
  engine.keepAcrossLoads(root);
  return root;
}

// The text stretches over its whole parent, so it is positioned by placing the parent.
gui::Text& label(Engine& engine, SceneObject& parent, const char* name, const std::string& text, float size) {
  SceneObject& o = engine.createObject(name, &parent.transform());
  place(o, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  auto& t = o.addComponent<gui::Text>();
  t.text = text;
  t.fontSize = size;
  t.color = Color::white();
  return t;
}

/// Anchor and pivot of each banner position: the banner's matching corner or edge sits on the screen's.
Vec2 anchorOf(ads::AdvertPosition p) {
  switch (p) {
    case ads::AdvertPosition::Top: return {0.5f, 1};
    case ads::AdvertPosition::Bottom: return {0.5f, 0};
    case ads::AdvertPosition::TopLeft: return {0, 1};
    case ads::AdvertPosition::TopRight: return {1, 1};
    case ads::AdvertPosition::BottomLeft: return {0, 0};
    case ads::AdvertPosition::BottomRight: return {1, 0};
    case ads::AdvertPosition::Center: return {0.5f, 0.5f};
  }
  // Reached only by a value outside the enumerators; such a banner sits at the bottom centre.
  return {0.5f, 0};
}

}  // namespace

SceneObject& buildBanner(Engine& engine, ads::AdvertSize size, ads::AdvertPosition position,
                         const gui::PicturePtr& picture, const std::string& title, std::function<void()> onClick) {
  SceneObject& root = advertCanvas(engine, kBannerName);
  SceneObject& card = engine.createObject(kPictureName, &root.transform());
  const Vec2 at = anchorOf(position);
  // One point serves as both anchors and the pivot. For TopRight, {1, 1} lays the card's own top
  // right corner on the screen's, so the card stays inside without any offset.
  place(card, at, at, at, {0, 0}, {static_cast<float>(size.width), static_cast<float>(size.height)});
  card.addComponent<gui::Image>().setPicture(picture);
  card.addComponent<gui::Button>().onClick.addListener(std::move(onClick));
  label(engine, card, "Title", title, 18);
  return root;
}

void FullScreenCountdown::onUpdate() {
  elapsed_ += Time::unscaledDelta();
  if (!finished_ && elapsed_ >= seconds) {
    // Set before the callback runs, so later updates cannot fire onFinished a second time.
    finished_ = true;
    if (onFinished) onFinished();
  }
  // Runs after the check above, so the final text and the close button appear in the same update
  // that ends the countdown.
  refresh();
}

void FullScreenCountdown::refresh() {
  // Rounds up, so the number shown never promises too little: with 5 seconds and 1.2 elapsed, 3.8
  // reads as 4, and the last fraction of a second still reads as 1.
  const int left = finished_ ? 0 : static_cast<int>(std::ceil(seconds - elapsed_));
  if (gui::Text* text = countdown.get()) {
    text->text = finished_ ? (rewarded ? "Recompensa recebida" : "")
                                : (rewarded ? "Recompensa em " : "Fechar em ") + std::to_string(left) + " s";
  }
  // A rewarded advert shows its close button throughout, an interstitial only after finishing.
  // Both references are looked up on each refresh and skipped when they yield null.
  if (SceneObject* close = closeButton.get()) close->setActive(rewarded || finished_);
}

SceneObject& buildFullScreen(Engine& engine, const gui::PicturePtr& picture, const std::string& title, float seconds,
                             bool rewarded, FullScreenHandlers handlers) {
  SceneObject& root = advertCanvas(engine, kFullScreenName);
  place(root, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  // The backdrop takes every press, so nothing of the game below can be touched while it shows.
  SceneObject& backdrop = engine.createObject("Backdrop", &root.transform());
  place(backdrop, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  backdrop.addComponent<gui::Image>().color = {0.02f, 0.02f, 0.04f, 0.92f};

  SceneObject& card = engine.createObject(kPictureName, &root.transform());
  // At the reference height of 720, a centred card of 600 leaves 60 units above and below. The
  // title bar takes the top 48 (8 of gap and 40 of height) and the countdown the bottom 40 (8 and
  // 32), so neither overlaps the picture. Changing one of these sizes means checking the others.
  place(card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {360, 600});
  card.addComponent<gui::Image>().setPicture(picture);
  card.addComponent<gui::Button>().onClick.addListener(std::move(handlers.onClick));

  SceneObject& titleBar = engine.createObject("Title", &root.transform());
  place(titleBar, {0, 1}, {1, 1}, {0.5f, 1}, {0, -8}, {0, 40});
  label(engine, titleBar, "TitleText", title, 26);

  SceneObject& countdownBar = engine.createObject("Countdown", &root.transform());
  place(countdownBar, {0, 0}, {1, 0}, {0.5f, 0}, {0, 8}, {0, 32});
  gui::Text& countdown = label(engine, countdownBar, "CountdownText", "", 20);

  SceneObject& close = engine.createObject(kCloseName, &root.transform());
  place(close, {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {56, 56});
  close.addComponent<gui::Image>().color = {0.15f, 0.15f, 0.18f, 1};
  close.addComponent<gui::Button>().onClick.addListener(std::move(handlers.onClose));
  label(engine, close, "X", "X", 30);

  // The timer belongs to the root, so it goes away with the screen: a rewarded advert closed early
  // never reaches onFinished.
  auto& timer = root.addComponent<FullScreenCountdown>();
  timer.seconds = seconds;
  timer.rewarded = rewarded;
  timer.onFinished = std::move(handlers.onFinished);
  timer.countdown = countdown;
  timer.closeButton = close;
  // Sets the first state here too, so an interstitial's close button is already hidden before the
  // timer first refreshes.
  close.setActive(rewarded);
  return root;
}

}  // namespace openride::houseads
