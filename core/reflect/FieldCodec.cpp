/*
 * Converts colours, curves, object references and event bindings between scene values and C++
 * values. Readers report a malformed value through the FieldContext and return false. An object
 * path is not resolved during the read: it is queued on the scope with a callback that receives
 * the object, while null and "$handle" references are assigned at once. When writing, copyRoot
 * decides which form a reference takes.
 */
#include "core/reflect/FieldCodec.h"

#include <cstdlib>

#include "core/reflect/ComponentRegistry.h"
#include "core/reflect/SceneJson.h"
#include "core/scene/Transform.h"

namespace openride {

// out needs room for maxCount floats. Entries past the list's length keep what the caller put
// there, such as a colour's alpha of 1; on failure the first entries may already be overwritten.
bool readFloats(ValueView j, float* out, std::size_t minCount, std::size_t maxCount, const FieldContext& c,
                const char* what) {
  if (!j.isList() || j.size() < minCount || j.size() > maxCount) {
    c.error(std::string("expects ") + what + ", got " + j.describe());
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].isNumber()) {
      c.error(std::string("expects ") + what + ", got " + j.describe());
      return false;
    }
    out[i] = static_cast<float>(j[i].number());
  }
  return true;
}

void writeFloats(ValueSlot out, std::initializer_list<float> values) {
  out.makeList();
  for (float v : values) out.append().set(static_cast<double>(v));
}

bool FieldCodec<Color>::read(ValueView j, Color& v, const FieldContext& c) {
  if (j.isText()) {
    std::string s = j.text();
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
               s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) {
      c.error("expects a colour \"#RRGGBB\" or [r, g, b, a], got " + j.describe());
      return false;
    }
    // The checks above guarantee two hex digits at each offset. "#FF8000" gives 255/255, 128/255
    // and 0/255, about (1, 0.502, 0), and alpha 1 because the text has 7 characters.
    auto byte = [&](std::size_t at) { return std::strtol(s.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
    v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
  }
  float f[4] = {0, 0, 0, 1};
  if (!readFloats(j, f, 3, 4, c, "a colour [r, g, b] or [r, g, b, a]")) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool FieldCodec<Curve>::read(ValueView j, Curve& v, const FieldContext& c) {
  std::optional<ValueView> keys = j.isObject() ? j.find("keys") : (j.isList() ? std::optional(j) : std::nullopt);
  if (!keys || !keys->isList()) {
    c.error("expects a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}, got " + j.describe());
    return false;
  }
  // Keys are gathered apart and moved into v at the end, so a bad key leaves the old curve as it
  // was. A key [1, 2] gets zero for both tangents.
  std::vector<CurveKey> out;
  for (std::size_t i = 0; i < keys->size(); ++i) {
    ValueView k = (*keys)[i];
    float f[4] = {0, 0, 0, 0};
    if (!readFloats(k, f, 2, 4, c, "a curve key [time, value, inTangent, outTangent]")) return false;
    out.push_back({f[0], f[1], f[2], f[3]});
  }
  v = Curve(std::move(out));
  return true;
}

void FieldCodec<Curve>::write(const Curve& v, ValueSlot out, const FieldContext&) {
  out.makeObject();
  ValueSlot keys = out.member("keys");
  keys.makeList();
  for (const CurveKey& k : v.keys()) writeFloats(keys.append(), {k.time, k.value, k.inTangent, k.outTangent});
}

namespace {
// A path from the copy root's own name, so it resolves in the copy's scope.
std::string pathWithin(const SceneObject& target, const SceneObject& root) {
  // Built upwards: for Wheel under Front under root Bike, p goes from "Wheel" to "Front/Wheel" to
  // "Bike/Front/Wheel". The result is empty when root is not above target, which includes target
  // being root.
  std::string p = target.name();
  for (const Transform* t = target.transform().parent(); t; t = t->parent()) {
    p = t->object().name() + "/" + p;
    if (&t->object() == &root) return p;
  }
  return {};
}
}  // namespace

// The copy root has a case of its own because pathWithin() returns an empty path for it.
void writeObjectReference(const SceneObject* target, ValueSlot out, const FieldContext& c) {
  Json& j = jsonOf(out);
  if (!target) j = nullptr;
  else if (!c.copyRoot) j = target->transform().path();
  else if (target == c.copyRoot) j = target->name();
  else if (target->transform().isChildOf(c.copyRoot->transform())) j = pathWithin(*target, *c.copyRoot);
  // Outside the copied tree: the copy points at the same object as the original.
  else j = Json{{"$handle", {target->handleIndex(), target->handleGeneration()}}};
}

bool readObjectPath(const std::string& path, const FieldContext& c, std::function<std::string(SceneObject*)> assign) {
  const Json j = path;
  return readObjectReference(viewOf(j), c, std::move(assign));
}

// For a path, true means only that it was queued, so a path that names no object is not reported
// here.
bool readObjectReference(ValueView view, const FieldContext& c, std::function<std::string(SceneObject*)> assign) {
  const Json& j = jsonOf(view);
  if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
    assign(nullptr);
    return true;
  }
  if (j.is_object() && j.contains("$handle") && j["$handle"].is_array() && j["$handle"].size() == 2) {
    auto* h = HandleTable::instance().resolve(j["$handle"][0].get<std::uint32_t>(), j["$handle"][1].get<std::uint32_t>());
    auto* o = dynamic_cast<SceneObject*>(h);
    std::string err = assign(o);
    if (!err.empty()) c.error(err);
    return err.empty();
  }
  if (!j.is_string()) {
    c.error("expects an object path like \"Bike/Wheels/Front\", got " + view.describe());
    return false;
  }
  if (!c.scope) return false;
  std::string path = j.get<std::string>();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  c.scope->addFixup({path, c.located(), std::move(assign)});
  return true;
}

bool readEventBindings(ValueView view, std::vector<EventBinding>& out, const FieldContext& c) {
  const Json& j = jsonOf(view);
  if (!j.is_array()) {
    c.error("expects a list of {\"target\", \"component\", \"op\"}, got " + describeJson(j));
    return false;
  }
  for (const Json& b : j) {
    if (!b.is_object() || !b.contains("target") || !b.contains("component") || !b.contains("op") ||
        !b["target"].is_string() || !b["component"].is_string() || !b["op"].is_string()) {
      c.error("an event binding needs \"target\", \"component\" and \"op\" texts, got " + describeJson(b));
      return false;
    }
    EventBinding e;
    e.component = b["component"].get<std::string>();
    e.op = b["op"].get<std::string>();
    // Component types must be registered before bindings are read. The operation name is not
    // checked until Event::invoke() looks it up.
    if (!ComponentRegistry::instance().find(e.component)) {
      c.error("unknown component type `" + e.component + "` in an event binding");
      return false;
    }
    if (b.contains("arg")) {
      e.hasStaticArgument = true;
      // An argument that is not text is kept as its JSON text: 5 becomes "5" and true becomes
      // "true", forms that callWithStaticArgument() can parse.
      e.staticArgument = b["arg"].is_string() ? b["arg"].get<std::string>() : b["arg"].dump();
    }
    out.push_back(std::move(e));
  }
  return true;
}

void writeEventBindings(const std::vector<EventBinding>& bindings, ValueSlot out, const FieldContext& c) {
  Json& list = jsonOf(out);
  list = Json::array();
  for (const EventBinding& b : bindings) {
    // target starts as null so that there is a slot for writeObjectReference() to fill.
    Json e{{"target", nullptr}, {"component", b.component}, {"op", b.op}};
    writeObjectReference(b.target.get(), slotOf(e["target"]), c);
    if (b.hasStaticArgument) e["arg"] = b.staticArgument;
    list.push_back(e);
  }
}

namespace detail {
// Tries text, int, float, then bool, and returns whether the operation was called; on false,
// Event::invoke() tries it without arguments. Text that does not start with a number becomes 0,
// and for a bool anything but "true" or "1" is false.
bool callWithStaticArgument(Component&, const Operation& op, const EventBinding& b) {
  const std::string& a = b.staticArgument;
  if (auto* fs = op.as<std::string>()) { (*fs)(a); return true; }
  if (auto* fi = op.as<int>()) { (*fi)(std::atoi(a.c_str())); return true; }
  if (auto* ff = op.as<float>()) { (*ff)(static_cast<float>(std::atof(a.c_str()))); return true; }
  if (auto* fb = op.as<bool>()) { (*fb)(a == "true" || a == "1"); return true; }
  return false;
}
}  // namespace detail

}  // namespace openride

#include "core/reflect/FieldVisitors.h"

namespace openride {

// Call this after the fields have been read, since a key missing from consumed_ is reported as
// unknown.
void FieldReader::reportUnknown() const {
  for (const std::string& key : fields_.memberNames()) {
    if (!consumed_.count(key)) {
      FieldContext c = context_;
      // Extends a copy, so context_ keeps its own field: key "size" inside "wheel" is reported as
      // "wheel.size", and at the top level as "size".
      c.field += (c.field.empty() ? "" : ".") + key;
      c.error("is not a field of this type");
    }
  }
}

}  // namespace openride
