#include "core/reflect/FieldCodec.h"

#include <cstdlib>

#include "core/reflect/ComponentRegistry.h"
#include "core/scene/Transform.h"

namespace openride {

std::string describeJson(const Json& j) {
  std::string text = j.dump();
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

bool readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, const FieldContext& c,
                const char* what) {
  if (!j.is_array() || j.size() < minCount || j.size() > maxCount) {
    c.error(std::string("expects ") + what + ", got " + describeJson(j));
    return false;
  }
  for (std::size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) {
      c.error(std::string("expects ") + what + ", got " + describeJson(j));
      return false;
    }
    out[i] = j[i].get<float>();
  }
  return true;
}

bool FieldCodec<Color>::read(const Json& j, Color& v, const FieldContext& c) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
               s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) {
      c.error("expects a colour \"#RRGGBB\" or [r, g, b, a], got " + describeJson(j));
      return false;
    }
    auto byte = [&](std::size_t at) { return std::strtol(s.substr(at, 2).c_str(), nullptr, 16) / 255.0f; };
    v = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    return true;
  }
  float f[4] = {0, 0, 0, 1};
  if (!readFloats(j, f, 3, 4, c, "a colour [r, g, b] or [r, g, b, a]")) return false;
  v = {f[0], f[1], f[2], f[3]};
  return true;
}

bool FieldCodec<Curve>::read(const Json& j, Curve& v, const FieldContext& c) {
  const Json* keys = j.is_object() && j.contains("keys") ? &j["keys"] : (j.is_array() ? &j : nullptr);
  if (!keys || !keys->is_array()) {
    c.error("expects a curve {\"keys\": [[time, value, inTangent, outTangent], ...]}, got " + describeJson(j));
    return false;
  }
  std::vector<CurveKey> out;
  for (const Json& k : *keys) {
    float f[4] = {0, 0, 0, 0};
    if (!readFloats(k, f, 2, 4, c, "a curve key [time, value, inTangent, outTangent]")) return false;
    out.push_back({f[0], f[1], f[2], f[3]});
  }
  v = Curve(std::move(out));
  return true;
}

Json FieldCodec<Curve>::write(const Curve& v, const FieldContext&) {
  Json keys = Json::array();
  for (const CurveKey& k : v.keys()) keys.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
  return Json{{"keys", keys}};
}

namespace {
// A path from the copy root's own name, so it resolves in the copy's scope.
std::string pathWithin(const SceneObject& target, const SceneObject& root) {
  std::string p = target.name();
  for (const Transform* t = target.transform().parent(); t; t = t->parent()) {
    p = t->object().name() + "/" + p;
    if (&t->object() == &root) return p;
  }
  return {};
}
}  // namespace

Json writeObjectReference(const SceneObject* target, const FieldContext& c) {
  if (!target) return nullptr;
  if (c.copyRoot) {
    if (target == c.copyRoot) return target->name();
    if (target->transform().isChildOf(c.copyRoot->transform())) return pathWithin(*target, *c.copyRoot);
    // Outside the copied tree: the copy points at the same object as the original.
    return Json{{"$handle", {target->handleIndex(), target->handleGeneration()}}};
  }
  return target->transform().path();
}

bool readObjectReference(const Json& j, const FieldContext& c, std::function<std::string(SceneObject*)> assign) {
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
    c.error("expects an object path like \"Bike/Wheels/Front\", got " + describeJson(j));
    return false;
  }
  if (!c.scope) return false;
  std::string path = j.get<std::string>();
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  c.scope->addFixup({path, c.located(), std::move(assign)});
  return true;
}

bool readEventBindings(const Json& j, std::vector<EventBinding>& out, const FieldContext& c) {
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
    if (!ComponentRegistry::instance().find(e.component)) {
      c.error("unknown component type `" + e.component + "` in an event binding");
      return false;
    }
    if (b.contains("arg")) {
      e.hasStaticArgument = true;
      e.staticArgument = b["arg"].is_string() ? b["arg"].get<std::string>() : b["arg"].dump();
    }
    out.push_back(std::move(e));
  }
  return true;
}

Json writeEventBindings(const std::vector<EventBinding>& bindings, const FieldContext& c) {
  Json out = Json::array();
  for (const EventBinding& b : bindings) {
    Json e{{"target", writeObjectReference(b.target.get(), c)}, {"component", b.component}, {"op", b.op}};
    if (b.hasStaticArgument) e["arg"] = b.staticArgument;
    out.push_back(e);
  }
  return out;
}

namespace detail {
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

void FieldReader::reportUnknown() const {
  if (!fields_.is_object()) return;
  for (auto it = fields_.begin(); it != fields_.end(); ++it) {
    if (!consumed_.count(it.key())) {
      FieldContext c = context_;
      c.field += (c.field.empty() ? "" : ".") + it.key();
      c.error("is not a field of this type");
    }
  }
}

}  // namespace openride
