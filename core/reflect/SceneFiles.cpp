/*
 * Builds scene objects from JSON files and writes live objects back to JSON in the same entry
 * format. A load parses the text, builds the entries recursively, then resolves references, so
 * that they may point at objects created later. Problems are gathered in a LoadScope, so that one
 * load can report many of them. Templates are parsed into a shared cache and built in a scope of
 * their own, whose errors are passed on to the including scope.
 */
#include "core/reflect/SceneFiles.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "core/log/Log.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Engine.h"

namespace openride {

namespace {

std::string& contentRoot() {
  static std::string root = "content";
  return root;
}
// Keyed by template name. Inserting into a map does not move its nodes, so pointers from
// templateJson() hold while nested templates are added.
std::map<std::string, Json>& templateCache() {
  static std::map<std::string, Json> cache;
  return cache;
}

// Any other key in an entry is reported as an error, so a new key must be added here as well as
// read below. `comment` is accepted and ignored.
const std::set<std::string> kObjectKeys = {"name", "tag", "layer", "active", "position", "euler", "rotation",
                                           "scale", "components", "children", "template", "parent", "comment"};
const std::set<std::string> kComponentKeys = {"type", "enabled", "fields", "comment"};

// Template names come from files and scenes: keep them inside templates/.
bool safeName(const std::string& name) {
  // A slash inside the name is allowed: `bikes/front` is a file in a subfolder, while `../x`, `/x`
  // and an empty name are refused. Scene names go through the same check.
  return !name.empty() && name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
         name.front() != '/';
}

// Sets only what the entry gives, so on a template entry the other values stay those of the
// template's root.
void applyPose(const Json& e, SceneObject& o, LoadScope& scope, const std::string& where) {
  FieldContext c{&scope, where, nullptr};
  Vec3 v;
  Quat q;
  auto read = [&](const char* key, auto& value) {
    // False for a missing key and also for a bad value, which the codec has already reported;
    // either way the setter is skipped.
    return e.contains(key) && FieldCodec<std::remove_reference_t<decltype(value)>>::read(viewOf(e[key]), value, c);
  };
  if (read("position", v)) o.transform().setLocalPosition(v);
  if (read("euler", v)) o.transform().setLocalRotation(Quat::euler(v));
  // Read after `euler`, so `rotation` wins when an entry has both.
  if (read("rotation", q)) o.transform().setLocalRotation(q);
  if (read("scale", v)) o.transform().setLocalScale(v);
  if (e.contains("tag")) {
    if (e["tag"].is_string()) o.setTag(e["tag"].get<std::string>());
    else scope.error(where, "`tag` expects a text");
  }
  if (e.contains("layer")) {
    int layer = 0;
    if (FieldCodec<int>::read(viewOf(e["layer"]), layer, c)) {
      if (layer < 0 || layer > 31) scope.error(where, "`layer` must be 0 to 31");
      else o.setLayer(layer);
    }
  }
}

void applyActive(const Json& e, SceneObject& o, LoadScope& scope, const std::string& where) {
  if (!e.contains("active")) return;
  if (!e["active"].is_boolean()) {
    scope.error(where, "`active` expects true or false");
    return;
  }
  o.setActive(e["active"].get<bool>());
}

void addComponents(const Json& list, SceneObject& o, LoadScope& scope, const std::string& where) {
  if (!list.is_array()) {
    scope.error(where, "`components` expects a list");
    return;
  }
  for (const Json& cj : list) {
    if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string()) {
      scope.error(where, "a component needs a \"type\" text");
      continue;
    }
    std::string type = cj["type"].get<std::string>();
    const ComponentType* ct = ComponentRegistry::instance().find(type);
    if (!ct) {
      scope.error(where, "unknown component type `" + type + "`");
      continue;
    }
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      if (!kComponentKeys.count(it.key())) scope.error(where + ": " + type, "unknown key `" + it.key() + "`");
    }
    // Attached before its fields are read: the codec of a Ref field keeps that field's address for
    // the later fixup, so the component must not move until resolveAll() has run.
    Component& c = o.attach(ct->create());
    if (cj.contains("enabled")) {
      if (cj["enabled"].is_boolean()) c.setEnabled(cj["enabled"].get<bool>());
      else scope.error(where + ": " + type, "`enabled` expects true or false");
    }
    if (cj.contains("fields")) {
      if (!cj["fields"].is_object()) {
        scope.error(where + ": " + type, "`fields` expects an object");
        // The component stays attached, with its fields as created.
        continue;
      }
      FieldReader reader(viewOf(cj["fields"]), FieldContext{&scope, where + ": " + type, nullptr, ""});
      ct->read(c, reader);
      // Must follow read(), because a key counts as known only once describe() has asked for it.
      reader.reportUnknown();
    }
  }
}

/// The include chain from `name`'s first appearance back to `name`, or empty when it is not in `includes`.
std::string includeCycle(const std::vector<std::string>& includes, const std::string& name) {
  // With includes A, B and the name A the result reads: template "A" includes itself through "B"
  // -> "A". With A alone in the list, the "through" part is left out.
  auto first = std::find(includes.begin(), includes.end(), name);
  if (first == includes.end()) return "";
  std::string through;
  for (auto it = first + 1; it != includes.end(); ++it) through += "\"" + *it + "\" -> ";
  return "template \"" + name + "\" includes itself" + (through.empty() ? "" : " through " + through + "\"" + name + "\"");
}

SceneObject* buildEntry(const Json& e, Scene& scene, Transform* parent, LoadScope& scope,
                        const std::string& parentPath, int depth);

// Builds the template without a parent in a scope of its own, settles its references, then hangs
// the result under `parent`. Null means there is no object to go on with, and the error is
// recorded.
SceneObject* buildTemplateEntry(const Json& e, Scene& scene, Transform* parent, LoadScope& scope,
                                const std::string& where, int depth) {
  if (!e["template"].is_string() || !safeName(e["template"].get<std::string>())) {
    scope.error(where, "`template` expects a template name");
    return nullptr;
  }
  std::string name = e["template"].get<std::string>();
  // The depth limit would not stop a template whose root entry includes the template itself, since
  // each round adds 0 to the depth. The chain of names ends that recursion.
  if (std::string cycle = includeCycle(scope.includes(), name); !cycle.empty()) {
    scope.error(where, cycle);
    return nullptr;
  }
  auto doc = templateJson(name);
  if (!doc) {
    scope.error(where, doc.error().message);
    return nullptr;
  }
  std::vector<std::string> includes = scope.includes();
  includes.push_back(name);
  // An entry at level 3 gives the inner scope depth 3, so the template's root counts as level 3
  // and its children as level 4.
  LoadScope inner(Content::root() + "/templates/" + name + ".json", std::move(includes), scope.depth() + depth);
  // Built on its own first, so that the template's paths start at its own root.
  buildObjects((*doc.value())["objects"], scene, nullptr, inner);
  // Must come before setName() below: resolve() compares names, and the template's paths begin
  // with the root name written in the template.
  inner.resolveAll();
  if (parent) {
    for (SceneObject* r : inner.roots()) r->transform().setParent(parent, false);
  }
  // These messages already hold the template's file and place. The including place goes in front,
  // so nested templates read from the outside in.
  for (const std::string& m : inner.errors()) scope.error(where, m);
  if (inner.roots().size() != 1) {
    scope.error(where, "template `" + name + "` must have exactly one root object");
    // The recorded error already fails the load; going on with the first root lets the rest of the
    // entry be checked too.
    return inner.roots().empty() ? nullptr : inner.roots().front();
  }
  SceneObject* root = inner.roots().front();
  if (e.contains("name")) {
    if (e["name"].is_string()) root->setName(e["name"].get<std::string>());
    else scope.error(where, "`name` expects a text");
  }
  return root;
}

// Builds one entry, then its children. `depth` is the level within this scope, to which
// scope.depth() adds the levels around a template. On null the children were not visited either.
SceneObject* buildEntry(const Json& e, Scene& scene, Transform* parent, LoadScope& scope,
                        const std::string& parentPath, int depth) {
  if (!e.is_object()) {
    scope.error(parentPath.empty() ? "/" : parentPath, "an object entry must be a JSON object");
    return nullptr;
  }
  std::string name = e.contains("name") && e["name"].is_string() ? e["name"].get<std::string>() : "Object";
  std::string where = parentPath + "/" + name;
  for (auto it = e.begin(); it != e.end(); ++it) {
    if (!kObjectKeys.count(it.key())) scope.error(where, "unknown key `" + it.key() + "`");
  }
  if (e.contains("parent")) {
    if (!e["parent"].is_string()) {
      scope.error(where, "`parent` expects an object path");
      return nullptr;
    }
    // The roots hold only finished top-level entries, so an entry cannot name the tree it is
    // itself nested in.
    SceneObject* p = scope.resolve(e["parent"].get<std::string>());
    if (!p) {
      scope.error(where, "parent \"" + e["parent"].get<std::string>() + "\" resolves to no object (it must come earlier in the file)");
      return nullptr;
    }
    parent = &p->transform();
    // The level now follows the named parent instead of the place in the file: for `Bike/Wheels`,
    // Wheels is at level 1 and this entry at level 2.
    depth = LoadScope::levelOf(*parent) + 1;
  }
  // Levels count from 0, so with kMaxDepth at 256 the deepest object accepted is at level 255.
  if (scope.depth() + depth >= LoadScope::kMaxDepth) {
    scope.error(where, "objects nest deeper than " + std::to_string(LoadScope::kMaxDepth) + " levels");
    return nullptr;
  }
  SceneObject* o;
  if (e.contains("template")) {
    o = buildTemplateEntry(e, scene, parent, scope, where, depth);
    if (!o) return nullptr;
  } else {
    if (e.contains("name") && !e["name"].is_string()) scope.error(where, "`name` expects a text");
    o = &scene.createObject(name, parent);
  }
  applyPose(e, *o, scope, where);
  if (e.contains("components") && !e.contains("template")) addComponents(e["components"], *o, scope, where);
  // On a template entry these are added to the children the template brought along, and their
  // references belong to the including scope.
  if (e.contains("children")) {
    if (!e["children"].is_array()) scope.error(where, "`children` expects a list");
    else for (const Json& c : e["children"]) buildEntry(c, scene, &o->transform(), scope, where, depth + 1);
  }
  // Comes last, so components and children are in place before the object is switched off.
  applyActive(e, *o, scope, where);
  return o;
}

}  // namespace

void Content::setRoot(std::string dir) {
  contentRoot() = std::move(dir);
  // Templates are cached by name alone, so old entries would hide the files of the new directory.
  clearCache();
}
const std::string& Content::root() { return contentRoot(); }
// Ends the life of every pointer templateJson() has handed out, so it must not run while a
// template is being built.
void Content::clearCache() { templateCache().clear(); }

namespace {

/// "path:line:column" of byte `at` in `text`, the way an editor counts them.
std::string placeIn(const std::string& path, const std::string& text, std::size_t at) {
  // A position past the end becomes the place just after the last byte.
  at = std::min(at, text.size());
  // For `{`, a newline, two spaces and `x`, byte 4 is the `x` and gives 2:3.
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < at; ++i) {
    if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
  }
  return path + ":" + std::to_string(line) + ":" + std::to_string(col);
}

/// Where `text` first opens a list or object more than `limit` deep, or npos. Brackets inside texts do not count.
std::size_t nestsTooDeepAt(const std::string& text, int limit) {
  // With a limit of 2, `[[[` gives 2, the index of the third bracket; reaching the limit itself is
  // allowed.
  int depth = 0;
  bool inText = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (inText) {
      // Steps over the escaped byte, so that an escaped quote does not end the text.
      if (ch == '\\') ++i;
      else if (ch == '"') inText = false;
    } else if (ch == '"') {
      inText = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > limit) return i;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

Result<Json> parseJsonText(const std::string& text, const std::string& path) {
  // The parser itself does not recurse, but printing, comparing and copying a
  // value do: a file is refused before it can nest deep enough to overflow them.
  if (std::size_t at = nestsTooDeepAt(text, kMaxJsonDepth); at != std::string::npos)
    return Result<Json>::failure("content", placeIn(path, text, at) + ": nested deeper than " +
                                                std::to_string(kMaxJsonDepth) + " levels");
  // The parse_error handler must stay first, since Json::exception is its base class and would
  // catch it without the position. A byte of 0 is kept at 0, because subtracting 1 would wrap
  // around.
  try {
    return Json::parse(text);
  } catch (const Json::parse_error& e) {
    // nlohmann counts the byte it stopped at from 1.
    return Result<Json>::failure("content", placeIn(path, text, e.byte == 0 ? 0 : e.byte - 1) +
                                                ": not valid JSON (" + e.what() + ")");
  } catch (const Json::exception& e) {
    // A number too large for a double, which the parser reports without its place.
    return Result<Json>::failure("content", path + ": not valid JSON (" + e.what() + ")");
  }
}

Result<Json> readJsonFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Result<Json>::failure("content", path + ": cannot be opened");
  // The whole text is kept in memory because the depth check and the line and column of an error
  // both need it.
  std::stringstream text;
  text << in.rdbuf();
  return parseJsonText(text.str(), path);
}

// The result points into the cache, which keeps ownership. Failures are not cached, so a corrected
// file is read on the next call.
Result<const Json*> templateJson(const std::string& name) {
  using R = Result<const Json*>;
  auto& cache = templateCache();
  auto it = cache.find(name);
  // Names enter the cache only after passing the checks below, so a hit can skip them.
  if (it != cache.end()) return &it->second;
  if (!safeName(name)) return R::failure("content", "template name `" + name + "` is not allowed");
  std::string path = Content::root() + "/templates/" + name + ".json";
  auto doc = readJsonFile(path);
  if (!doc) return doc.error();
  const Json& j = doc.value();
  if (!j.is_object() || !j.contains("objects") || !j["objects"].is_array())
    return R::failure("content", path + ": expects {\"objects\": [...]}");
  return &cache.emplace(name, std::move(doc.value())).first->second;
}

// A bad entry is reported and the next one still built. References stay pending: the caller has to
// run resolveAll() on the scope afterwards.
void buildObjects(const Json& objects, Scene& scene, Transform* parent, LoadScope& scope) {
  if (!objects.is_array()) {
    scope.error("/", "`objects` expects a list");
    return;
  }
  for (const Json& e : objects) {
    // Entries placed under a "parent" are reached through that parent's path.
    SceneObject* o = buildEntry(e, scene, parent, scope, "", 0);
    if (o && e.is_object() && !e.contains("parent")) scope.roots().push_back(o);
  }
}

// False means at least one error was logged. Objects that were built stay in the scene even then.
bool loadSceneJson(const Json& doc, const std::string& file, Scene& scene) {
  LoadScope scope(file);
  if (!doc.is_object() || !doc.contains("objects")) {
    scope.error("/", "expects {\"objects\": [...]}");
  } else {
    for (auto it = doc.begin(); it != doc.end(); ++it) {
      if (it.key() != "objects" && it.key() != "comment") scope.error("/", "unknown key `" + it.key() + "`");
    }
    buildObjects(doc["objects"], scene, nullptr, scope);
    scope.resolveAll();
  }
  for (const std::string& e : scope.errors()) log::error(e);
  return scope.ok();
}

bool loadSceneFile(const std::string& path, Scene& scene) {
  auto doc = readJsonFile(path);
  if (!doc) {
    log::error(doc.error().message);
    return false;
  }
  return loadSceneJson(doc.value(), path, scene);
}

// Reads a file whose top level is itself the object of fields. Values are set as they are read, so
// after a failure the target may be partly filled.
Result<Done> readDescribedFile(const std::string& path, const std::function<void(FieldReader&)>& describe,
                               const std::string& what) {
  auto doc = readJsonFile(path);
  if (!doc) return doc.error();
  if (!doc.value().is_object()) return Result<Done>::failure("content", path + ": expects an object with " + what);
  LoadScope scope(path);
  FieldReader reader(viewOf(doc.value()), FieldContext{&scope, "/", nullptr, ""});
  describe(reader);
  reader.reportUnknown();
  if (scope.ok()) return Done{};
  std::string all;
  for (const std::string& e : scope.errors()) all += (all.empty() ? "" : "; ") + e;
  return Result<Done>::failure("content", all);
}

// Opens only the list; a scene's own file is read when its loader runs. A bad name ends the loop,
// and the names before it stay registered.
bool registerSceneList(Engine& engine, const std::string& root) {
  std::string listPath = root + "/scenes/list.json";
  auto parsed = readJsonFile(listPath);
  if (!parsed) {
    log::error(parsed.error().message);
    return false;
  }
  const Json* doc = &parsed.value();
  if (!doc->is_object() || !doc->contains("scenes") || !(*doc)["scenes"].is_array()) {
    log::error(listPath, ": expects {\"scenes\": [\"Name\", ...]}");
    return false;
  }
  for (const Json& n : (*doc)["scenes"]) {
    if (!n.is_string() || !safeName(n.get<std::string>())) {
      log::error(listPath, ": scene names must be texts, got ", n.dump());
      return false;
    }
    std::string name = n.get<std::string>();
    std::string path = root + "/scenes/" + name + ".json";
    // `path` is captured by value because the loader can run after this loop has ended.
    engine.scenes().add(name, [path](Scene& scene) { return loadSceneFile(path, scene); });
  }
  return true;
}

// Writes the entry format buildEntry() reads, leaving out tag, layer and active at their usual
// values. `copyRoot` is passed to the codecs as the base for relative reference paths.
Json dumpObject(const SceneObject& object, const SceneObject* copyRoot) {
  const Transform& t = object.transform();
  Json e{{"name", object.name()}};
  if (object.tag() != "Untagged") e["tag"] = object.tag();
  if (object.layer() != 0) e["layer"] = object.layer();
  if (!object.isActiveOwn()) e["active"] = false;
  FieldContext c{nullptr, "", copyRoot};
  FieldCodec<Vec3>::write(t.localPosition(), slotOf(e["position"]), c);
  // Four numbers, not the three Euler degrees the Quat codec would write, so reading them back
  // needs no conversion from angles.
  e["rotation"] = Json::array({t.localRotation().x, t.localRotation().y, t.localRotation().z, t.localRotation().w});
  FieldCodec<Vec3>::write(t.localScale(), slotOf(e["scale"]), c);
  Json comps = Json::array();
  for (auto& comp : object.components()) {
    if (comp->destroyRequested()) continue;
    const ComponentType* type = ComponentRegistry::instance().find(comp->typeName());
    if (!type) {
      const Component& unregistered = *comp;
      // A dump still shows that the component exists; a copy drops it with a warning.
      if (!copyRoot) comps.push_back(Json{{"type", std::string("(unregistered) ") + typeid(unregistered).name()}});
      else log::warn("copy of ", object.name(), ": a component of an unregistered type is not copied");
      continue;
    }
    Json cj{{"type", type->name}, {"fields", Json::object()}};
    FieldWriter w(slotOf(cj["fields"]), c);
    type->write(*comp, w);
    // A missing `enabled` leaves a component as created, so only false is written.
    if (!comp->enabled()) cj["enabled"] = false;
    comps.push_back(cj);
  }
  if (!comps.empty()) e["components"] = comps;
  Json children = Json::array();
  for (Transform* child : t.children()) {
    if (!child->object().destroyRequested()) children.push_back(dumpObject(child->object(), copyRoot));
  }
  if (!children.empty()) e["children"] = children;
  return e;
}

// `objects` holds the trees of the active scene and `kept` those of the persistent one; both keys
// are present even when their lists are empty.
Json dumpScenes(Engine& engine) {
  Json out{{"scene", engine.activeScene().name()}, {"objects", Json::array()}, {"kept", Json::array()}};
  for (SceneObject* r : engine.activeScene().rootObjects()) out["objects"].push_back(dumpObject(*r));
  for (SceneObject* r : engine.persistentScene().rootObjects()) out["kept"].push_back(dumpObject(*r));
  return out;
}

}  // namespace openride
