/*
 * Resolves a name or path from a scenario to one object in the active or the persistent scene.
 * Both public functions go through find, which splits the path, collects the objects whose own and
 * parent names fit, and narrows several matches to the single active one. If that doesn't leave
 * exactly one, the result has a null object and a message.
 */
#include "app/ScenarioElements.h"

#include <string_view>
#include <vector>

#include "core/gui/GuiElement.h"
#include "core/gui/RectLayout.h"
#include "core/scene/Engine.h"
#include "core/scene/SceneObject.h"

namespace openride::app {

namespace {

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    auto slash = path.find('/', start);
    // For the last part `slash` is npos, and substr cuts the oversized count at the end of the
    // text. An empty path gives one empty part.
    parts.push_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

// The object's own name and its parents' match the path's parts from the end.
bool pathMatches(const SceneObject& object, const std::vector<std::string_view>& parts, bool anchored) {
  const Transform* t = &object.transform();
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    if (!t || t->object().name() != *part) return false;
    t = t->parent();
  }
  // `t` is now the parent above the topmost matched name. For an object at Canvas/Panel/Ok,
  // "Panel/Ok" matches, but "/Panel/Ok" doesn't, because Canvas is left over.
  return !anchored || t == nullptr;
}

bool isElement(const SceneObject& o) { return o.component<gui::GuiElement>() || o.component<gui::RectLayout>(); }

FoundObject find(Engine& engine, const std::string& nameOrPath, bool elementsOnly) {
  std::string_view path = nameOrPath;
  const bool anchored = !path.empty() && path.front() == '/';
  if (anchored) path.remove_prefix(1);
  const auto parts = splitPath(path);
  std::vector<SceneObject*> matches;
  bool matchedOther = false;
  for (Scene* scene : {&engine.activeScene(), &engine.persistentScene()}) {
    for (const auto& o : scene->objects()) {
      if (o->destroyRequested() || !pathMatches(*o, parts, anchored)) continue;
      // Remembered only for the message, to tell a wrong kind of object from a missing name.
      if (elementsOnly && !isElement(*o)) matchedOther = true;
      else matches.push_back(o.get());
    }
  }
  const std::string where = " in scene \"" + engine.scenes().activeName() + "\"";
  if (matches.empty()) {
    return {nullptr, matchedOther ? "\"" + nameOrPath + "\" is not an interface element" + where
                                  : std::string(elementsOnly ? "no interface element" : "no object") + " named \"" +
                                        nameOrPath + "\"" + where};
  }
  if (matches.size() == 1) return {matches[0], "", false};
  // Of several, the one that shows is meant: menus keep hidden panels with the same buttons.
  SceneObject* shown = nullptr;
  int shownCount = 0;
  for (SceneObject* m : matches) {
    if (m->isActiveInTree()) {
      shown = m;
      ++shownCount;
    }
  }
  // None active is as ambiguous as two or more: both end in the error that lists each match's
  // path.
  if (shownCount == 1) return {shown, "", false};
  std::string list;
  for (SceneObject* m : matches) list += (list.empty() ? "" : ", ") + m->transform().path();
  return {nullptr,
          "\"" + nameOrPath + "\" names " + std::to_string(matches.size()) + " objects" + where + " (" + list +
              "); pick one with a path Parent/Child",
          true};
}

}  // namespace

FoundObject findElement(Engine& engine, const std::string& nameOrPath) { return find(engine, nameOrPath, true); }

FoundObject findSceneObject(Engine& engine, const std::string& nameOrPath) {
  return find(engine, nameOrPath, false);
}

}  // namespace openride::app
