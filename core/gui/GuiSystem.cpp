/*
 * Flattens the canvases into one back-to-front list of live elements that drawing reads forwards
 * and hit tests read backwards, so what is seen on top is what takes the press. A press stores a
 * capture under its pointer id; later moves and the release follow that capture instead of testing
 * for a hit again. A press reads the list as it stands, so layout() must have run before
 * handlePointer(), as update() sees to. The open pop-up and the keyboard focus are kept apart from
 * the list, because they outlast a layout.
 */
#include "core/gui/GuiSystem.h"

#include <algorithm>

#include "core/gui/Canvas.h"
#include "core/render/Camera.h"
#include "core/gui/RectLayout.h"
#include "core/input/Key.h"
#include "core/scene/Engine.h"

namespace openride::gui {

namespace {
// Reaches 1e9 pixels each way from the origin, so intersecting with it leaves an on-screen
// rectangle as it was.
const Rect kNoClip{-1e9f, -1e9f, 2e9f, 2e9f};
}

GuiSystem::GuiSystem(Engine& engine) : engine_(engine) { engine_.setService<GuiSystem>(this); }

GuiSystem::~GuiSystem() {
  // Unregisters only if the service is still this one, so a system that took its place stays
  // registered.
  if (engine_.service<GuiSystem>() == this) engine_.setService<GuiSystem>(nullptr);
}

GuiSystem* GuiSystem::find() { return Engine::hasCurrent() ? Engine::current().service<GuiSystem>() : nullptr; }

// Accepts null, so the result of a cast or of a reference can be passed in directly.
bool GuiSystem::live(const GuiElement* e) { return e && !e->destroyRequested() && e->isLive(); }

Vec2 GuiSystem::screenSize() const {
  if (const input::InputState* in = engine_.service<input::InputState>()) {
    return {static_cast<float>(in->screenWidth()), static_cast<float>(in->screenHeight())};
  }
  // Without an InputState there is no screen size to read, and layout goes on with this one.
  return {1280, 720};
}

void GuiSystem::layout() {
  nodes_.clear();
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine_.findAll<Canvas>()) {
    if (!c->enabled()) continue;
    // A canvas inside another one is laid out as part of its parent.
    Transform* up = c->transform().parent();
    if (up && up->object().componentInParents<Canvas>()) continue;
    canvases.push_back(c);
  }
  // Labels in the world lie under every screen canvas, whatever their orders.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    // World canvases sort as smaller, so they are drawn first and end up underneath. Canvases that
    // tie keep the order findAll gave them.
    if (a->worldSpace != b->worldSpace) return a->worldSpace;
    return a->sortOrder < b->sortOrder;
  });
  Vec2 screen = screenSize();
  const render::Camera* camera = nullptr;
  for (Canvas* c : canvases) {
    if (!c->worldSpace) {
      walk(c->object(), Rect{0, 0, screen.x, screen.y}, kNoClip, c->scaleFactor(screen));
      continue;
    }
    // The camera is looked up at the first world canvas and reused for the rest. Without one,
    // world canvases are left out while screen canvases are still laid out.
    if (!camera && !(camera = render::Camera::main())) continue;
    const auto at = camera->project(c->transform().position(), screen);
    // A canvas with no projected point gets no nodes, so it is neither drawn nor pressed. The
    // units check also keeps the division below from dividing by zero.
    if (!at || c->unitsPerMetre <= 0) continue;
    // Pixels per canvas unit: the metres a unit spans, as the camera sees them there.
    const float scale = at->pixelsPerMetre * c->transform().worldScale().x / c->unitsPerMetre;
    // At 100 pixels per metre, world scale 1 and 50 units per metre, the scale is 2; a reference
    // width of 200 units then covers 400 pixels, centred on the projected point.
    const Vec2 size{c->referenceResolution.x * scale, c->referenceResolution.y * scale};
    walk(c->object(), Rect{at->position.x - size.x / 2, at->position.y - size.y / 2, size.x, size.y}, kNoClip, scale);
  }
}

// Goes depth first, adding an object's elements before those of its children, which is what makes
// nodes_ the draw order. An inactive object cuts off its whole subtree.
void GuiSystem::walk(SceneObject& object, const Rect& parent, const Rect& clip, float scale) {
  if (!object.isActiveOwn()) return;
  Rect r = parent;
  RectLayout* layout = object.component<RectLayout>();
  // An object with a Canvas keeps the rectangle handed to it, even when it also has a RectLayout.
  if (layout && !object.component<Canvas>()) r = layout->place(parent, scale);
  if (layout) layout->setScreenRect(r);
  Rect childClip = clip;
  for (const auto& comp : object.components()) {
    auto* e = dynamic_cast<GuiElement*>(comp.get());
    if (!e || !live(e)) continue;
    e->rect_ = r;
    e->scale_ = scale;
    // The element is stored with the clip of its ancestors; its own rectangle narrows the clip for
    // its children only.
    nodes_.push_back({e, clip});
    if (e->clipsChildren()) childClip = Rect::intersect(childClip, r);
  }
  for (Transform* child : object.transform().children()) walk(child->object(), r, childClip, scale);
}

const GuiDrawList& GuiSystem::draw() {
  // Lays out again, so that changes made since update() show in this frame.
  layout();
  list_.clear();
  for (const Node& n : nodes_) {
    list_.setClip(n.clip);
    n.element->draw(list_, n.element->rect(), n.element->scale());
  }
  // Drawn last and unclipped, so a list opened inside a scrolling window is not cut off at the
  // window's edge.
  if (GuiElement* p = popup_.get(); live(p)) {
    list_.setClip(kNoClip);
    p->drawPopup(list_);
  }
  return list_;
}

GuiElement* GuiSystem::hitTarget(Vec2 p) {
  for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
    GuiElement* e = it->element;
    // The clip is tested as well as the rectangle, so a row scrolled out of its window can't be
    // pressed. live() is asked again because a handler may have disabled the element since the
    // layout.
    if (live(e) && e->takesPresses() && it->clip.contains(p) && e->rect().contains(p)) return e;
  }
  return nullptr;
}

GuiElement* GuiSystem::handlerFor(GuiElement& hit, bool needDrag) const {
  // Starts at the hit's own object, so a picture can take the press for a button beside it on the
  // same object. The canvas's own components are still tried before the climb ends.
  for (Transform* t = &hit.transform(); t; t = t->parent()) {
    for (const auto& comp : t->object().components()) {
      auto* e = dynamic_cast<GuiElement*>(comp.get());
      if (!live(e)) continue;
      if (needDrag ? e->handlesDrag() : e->handlesPointer()) return e;
    }
    if (t->object().component<Canvas>()) break;  // never past the canvas
  }
  return nullptr;
}

GuiElement* GuiSystem::elementAt(Vec2 p) {
  layout();
  if (GuiElement* pop = popup_.get(); live(pop) && pop->popupContains(p)) return pop;
  GuiElement* hit = hitTarget(p);
  return hit ? handlerFor(*hit, false) : nullptr;
}

GuiElement* GuiSystem::pointerTarget(int id) const {
  auto it = captures_.find(id);
  return it == captures_.end() ? nullptr : it->second.target.get();
}

// A capture doesn't hold its pointer id, so callers fill in pointerId. The delta is measured from
// lastPosition, which must therefore be moved on only after this call.
PointerData GuiSystem::dataFor(const Capture& c, GuiElement& target, Vec2 position) const {
  PointerData d;
  d.position = position;
  d.pressPosition = c.pressPosition;
  d.delta = position - c.lastPosition;
  d.rect = target.rect();
  d.scale = target.scale();
  return d;
}

void GuiSystem::handlePointer(const input::PointerEvent& ev) {
  switch (ev.kind) {
    case input::PointerEvent::Kind::Press: {
      // A new press under the same id replaces whatever capture was left from an earlier one.
      captures_.erase(ev.id);
      GuiElement* pop = popup_.get();
      if (live(pop) && !pop->popupContains(ev.position)) {
        // A press outside an open list closes it and does nothing else,
        // unless it lands on the list's own box, which then toggles it.
        GuiElement* hit = hitTarget(ev.position);
        if (!hit || handlerFor(*hit, false) != pop) {
          pop->closePopup();
          popup_.reset();
          return;
        }
      }
      GuiElement* target = live(pop) && pop->popupContains(ev.position) ? pop : nullptr;
      if (!target) {
        GuiElement* hit = hitTarget(ev.position);
        target = hit ? handlerFor(*hit, false) : nullptr;
      }
      // The old holder loses the keyboard before the new target hears of the press, and also when
      // the press lands on nothing. Pressing the holder itself keeps it.
      if (GuiElement* f = focus_.get(); f && f != target) setKeyboardFocus(nullptr);
      if (!target) return;
      Capture c{Ref<GuiElement>(target), ev.position, ev.position, false};
      PointerData d = dataFor(c, *target, ev.position);
      d.pointerId = ev.id;
      // Stored before pointerDown runs, so pointerTarget() already names this element inside the
      // handler.
      captures_[ev.id] = c;
      target->pointerDown(d);
      return;
    }
    case input::PointerEvent::Kind::Move: {
      auto it = captures_.find(ev.id);
      if (it == captures_.end()) return;
      Capture& c = it->second;
      GuiElement* target = c.target.get();
      // An element hidden or destroyed while held loses the pointer for good: the rest of that
      // press goes nowhere.
      if (!live(target)) {
        captures_.erase(it);
        return;
      }
      // Measured straight from the press point: with a threshold of 10, a finger 10 pixels away
      // still belongs to the button and one 12 away goes to the list.
      if (!target->handlesDrag() && Vec2::distance(ev.position, c.pressPosition) > dragThreshold) {
        Transform* up = target->transform().parent();
        GuiElement* dragger = nullptr;
        if (up) {
          // Look from the parent upwards for something that scrolls.
          for (Transform* t = up; t && !dragger; t = t->parent()) {
            for (const auto& comp : t->object().components()) {
              auto* e = dynamic_cast<GuiElement*>(comp.get());
              if (live(e) && e->handlesDrag()) {
                dragger = e;
                break;
              }
            }
            if (t->object().component<Canvas>()) break;
          }
        }
        if (dragger) {
          PointerData up0 = dataFor(c, *target, ev.position);
          up0.pointerId = ev.id;
          target->pointerUp(up0);  // no click: the press became a drag of the list
          c.target = Ref<GuiElement>(dragger);
          c.handedOver = true;
          // The list hears of a press at the original point, but lastPosition stays at the
          // previous move, so its first drag carries only the latest step and the content doesn't
          // jump.
          PointerData down = dataFor(c, *dragger, c.pressPosition);
          down.pointerId = ev.id;
          dragger->pointerDown(down);
          target = dragger;
        }
      }
      if (target->handlesDrag()) {
        PointerData d = dataFor(c, *target, ev.position);
        d.pointerId = ev.id;
        target->pointerDrag(d);
      }
      c.lastPosition = ev.position;
      return;
    }
    case input::PointerEvent::Kind::Release: {
      auto it = captures_.find(ev.id);
      if (it == captures_.end()) return;
      // Copied and erased before any handler runs, so the data stays valid whatever a handler does
      // to captures_.
      Capture c = it->second;
      captures_.erase(it);
      GuiElement* target = c.target.get();
      if (!live(target)) return;
      layout();  // the element may have moved while held
      PointerData d = dataFor(c, *target, ev.position);
      d.pointerId = ev.id;
      // Movement that arrives with the release is delivered as a last drag, before pointerUp.
      if (target->handlesDrag() && ev.position != c.lastPosition) target->pointerDrag(d);
      target->pointerUp(d);
      // pointerUp may have disabled the target, so it is checked again. The pop-up's area counts
      // too, since an open list can reach outside its owner's rectangle.
      if (!c.handedOver && live(target) &&
          (target->rect().contains(ev.position) || target->popupContains(ev.position))) {
        target->pointerClick(d);
      }
      return;
    }
  }
}

void GuiSystem::update() {
  layout();
  const input::InputState* in = engine_.service<input::InputState>();
  if (!in) return;
  for (const input::PointerEvent& ev : in->pointerEvents()) handlePointer(ev);
  // Read after the pointer events, so typing reaches a field clicked in this same frame. Text goes
  // before Enter, so it is added before the edit ends.
  if (GuiElement* f = focus_.get(); live(f)) {
    if (!in->typedText().empty()) f->receiveText(in->typedText());
    if (in->keyDown(input::Key::Backspace)) f->receiveBackspace();
    if (in->keyDown(input::Key::Enter)) f->receiveSubmit();
  }
}

void GuiSystem::openPopup(GuiElement& owner) {
  // One pop-up is open at a time; an owner that opens its own again doesn't get closed.
  if (GuiElement* old = popup_.get(); old && old != &owner) old->closePopup();
  popup_ = Ref<GuiElement>(&owner);
}

void GuiSystem::popupClosed(GuiElement& owner) {
  // A call from an owner that has already been replaced leaves the newer pop-up alone.
  if (popup_.get() == &owner) popup_.reset();
}

void GuiSystem::setKeyboardFocus(GuiElement* element) {
  GuiElement* old = focus_.get();
  if (old == element) return;
  // Switched before the old holder is told, so its handler sees the new focus and asking for the
  // same focus again returns at once.
  focus_ = Ref<GuiElement>(element);
  if (old) old->keyboardFocusLost();
}

}  // namespace openride::gui
