#pragma once
// How each field type is read from and written to scene files. Components
// describe their fields with `template <class F> void describe(F& f)`; the
// reader and writer visit them and use the codec of each field's type.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/math/Color.h"
#include "core/math/Curve.h"
#include "core/math/Quat.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/reflect/EnumNames.h"
#include "core/reflect/Event.h"
#include "core/reflect/LoadScope.h"
#include "core/reflect/TemplateRef.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"

namespace openride {

using Json = nlohmann::json;

/// Where a field is, for messages and reference fixups.
struct FieldContext {
  LoadScope* scope = nullptr;  // null when writing
  std::string where;           // "/Bike: RigidBody"
  /// Base object for relative paths when writing copies (null: absolute paths).
  const SceneObject* copyRoot = nullptr;
  std::string field;           // "gearing.ratios[2]"

  /// "file: /Bike: RigidBody: field `mass` expects a number, got "big""
  void error(const std::string& message) const {
    if (scope) scope->error(located(), message);
  }
  std::string located() const { return field.empty() ? where : where + ": field `" + field + "`"; }
};

std::string describeJson(const Json& j);  // short text of a value for messages

template <class T, class = void>
struct FieldCodec;  // no codec: the describe() of the type names an unsupported field type


// --- scalars -----------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static bool read(const Json& j, bool& v, const FieldContext& c) {
    if (j.is_boolean()) { v = j.get<bool>(); return true; }
    if (j.is_number_integer()) { v = j.get<long long>() != 0; return true; }
    c.error("expects true or false, got " + describeJson(j));
    return false;
  }
  static Json write(const bool& v, const FieldContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(const Json& j, T& v, const FieldContext& c) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
      if (j.is_number_unsigned()) {
        auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return outOfRange(j, c);
        v = static_cast<T>(u);
      } else {
        auto s = j.get<long long>();
        if constexpr (std::is_unsigned_v<T>) {
          if (s < 0) return outOfRange(j, c);
        }
        if (s < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (s > 0 && static_cast<unsigned long long>(s) > static_cast<unsigned long long>(std::numeric_limits<T>::max())))
          return outOfRange(j, c);
        v = static_cast<T>(s);
      }
      return true;
    }
    if (j.is_number_float() && j.get<double>() == static_cast<double>(static_cast<long long>(j.get<double>()))) {
      v = static_cast<T>(j.get<double>());
      return true;
    }
    c.error("expects a whole number, got " + describeJson(j));
    return false;
  }
  static bool outOfRange(const Json& j, const FieldContext& c) {
    c.error("value " + describeJson(j) + " is out of range");
    return false;
  }
  static Json write(const T& v, const FieldContext&) { return v; }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool read(const Json& j, T& v, const FieldContext& c) {
    if (j.is_number()) { v = j.get<T>(); return true; }
    // JSON has no infinity; a few fields (maximum angular velocity) need it.
    if (j.is_string() && (j.get<std::string>() == "Infinity" || j.get<std::string>() == "-Infinity")) {
      v = j.get<std::string>()[0] == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return true;
    }
    c.error("expects a number, got " + describeJson(j));
    return false;
  }
  static Json write(const T& v, const FieldContext&) {
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    if (std::isnan(v)) return nullptr;
    return v;
  }
};

// Enumerations are written by name (core/reflect/EnumNames.h); flag sets as a list of names.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static_assert(NamedEnum<T> || FlagEnum<T>,
                "a described enumeration needs its names: describeEnum() or describeFlags() beside it");

  static bool read(const Json& j, T& v, const FieldContext& c) {
    if constexpr (FlagEnum<T>) {
      std::vector<std::string> names;
      bool texts = j.is_array();
      for (std::size_t i = 0; texts && i < j.size(); ++i) {
        texts = j[i].is_string();
        if (texts) names.push_back(j[i].get<std::string>());
      }
      if (auto flags = texts ? flagsFromNames<T>(names) : std::nullopt) {
        v = *flags;
        return true;
      }
      c.error("expects a list of " + enumNameList<T>() + ", got " + describeJson(j));
    } else {
      if (auto named = j.is_string() ? enumFromName<T>(j.get<std::string>()) : std::nullopt) {
        v = *named;
        return true;
      }
      c.error("expects one of " + enumNameList<T>() + ", got " + describeJson(j));
    }
    return false;
  }
  static Json write(const T& v, const FieldContext&) {
    if constexpr (FlagEnum<T>) {
      Json out = Json::array();
      for (std::string_view name : flagNames(v)) out.push_back(std::string(name));
      return out;
    } else {
      // A number cast into the enumeration has no name; null reads back as an error, not as another value.
      std::string_view name = enumName(v);
      return name.empty() ? Json() : Json(std::string(name));
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static bool read(const Json& j, std::string& v, const FieldContext& c) {
    if (j.is_string()) { v = j.get<std::string>(); return true; }
    c.error("expects a text, got " + describeJson(j));
    return false;
  }
  static Json write(const std::string& v, const FieldContext&) { return v; }
};

// --- math ----------------------------------------------------------------

bool readFloats(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, const FieldContext& c,
                const char* what);

template <>
struct FieldCodec<Vec2> {
  static bool read(const Json& j, Vec2& v, const FieldContext& c) {
    float f[2];
    if (!readFloats(j, f, 2, 2, c, "[x, y]")) return false;
    v = {f[0], f[1]};
    return true;
  }
  static Json write(const Vec2& v, const FieldContext&) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static bool read(const Json& j, Vec3& v, const FieldContext& c) {
    float f[3];
    if (!readFloats(j, f, 3, 3, c, "[x, y, z]")) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  static Json write(const Vec3& v, const FieldContext&) { return Json::array({v.x, v.y, v.z}); }
};

/// Rotations are written as Euler degrees [pitch, yaw, roll]; [x, y, z, w] is read too.
template <>
struct FieldCodec<Quat> {
  static bool read(const Json& j, Quat& v, const FieldContext& c) {
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(j, f, 3, 4, c, "[pitch, yaw, roll] in degrees")) return false;
    v = j.size() == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
    return true;
  }
  static Json write(const Quat& v, const FieldContext&) {
    Vec3 e = v.toEuler();
    return Json::array({e.x, e.y, e.z});
  }
};

/// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static bool read(const Json& j, Color& v, const FieldContext& c);
  static Json write(const Color& v, const FieldContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
};

/// {"keys": [[time, value, inTangent, outTangent], ...]}
template <>
struct FieldCodec<Curve> {
  static bool read(const Json& j, Curve& v, const FieldContext& c);
  static Json write(const Curve& v, const FieldContext&);
};

template <>
struct FieldCodec<TemplateRef> {
  static bool read(const Json& j, TemplateRef& v, const FieldContext& c) {
    if (j.is_null()) { v = {}; return true; }
    if (j.is_string()) { v.name = j.get<std::string>(); return true; }
    c.error("expects a template name, got " + describeJson(j));
    return false;
  }
  static Json write(const TemplateRef& v, const FieldContext&) { return v.name.empty() ? Json() : Json(v.name); }
};

// --- containers ------------------------------------------------------------

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool read(const Json& j, std::vector<T>& v, const FieldContext& c) {
    if (!j.is_array()) {
      c.error("expects a list, got " + describeJson(j));
      return false;
    }
    v.clear();
    v.resize(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldContext item = c;
      item.field += "[" + std::to_string(i) + "]";
      ok = FieldCodec<T>::read(j[i], v[i], item) && ok;
    }
    return ok;
  }
  static Json write(const std::vector<T>& v, const FieldContext& c) {
    Json out = Json::array();
    for (const T& item : v) out.push_back(FieldCodec<T>::write(item, c));
    return out;
  }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static bool read(const Json& j, std::array<T, N>& v, const FieldContext& c) {
    if (!j.is_array() || j.size() != N) {
      c.error("expects a list of " + std::to_string(N) + ", got " + describeJson(j));
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < N; ++i) {
      FieldContext item = c;
      item.field += "[" + std::to_string(i) + "]";
      ok = FieldCodec<T>::read(j[i], v[i], item) && ok;
    }
    return ok;
  }
  static Json write(const std::array<T, N>& v, const FieldContext& c) {
    Json out = Json::array();
    for (const T& item : v) out.push_back(FieldCodec<T>::write(item, c));
    return out;
  }
};

// --- references ------------------------------------------------------------

Json writeObjectReference(const SceneObject* target, const FieldContext& c);
/// Reads a reference value: null, a path (resolved later), or a live handle in copies.
/// `assign` gets the target object (or null) and returns an error text or "".
bool readObjectReference(const Json& j, const FieldContext& c, std::function<std::string(SceneObject*)> assign);

template <class T>
struct FieldCodec<Ref<T>> {
  static bool read(const Json& j, Ref<T>& v, const FieldContext& c) {
    Ref<T>* slot = &v;
    return readObjectReference(j, c, [slot](SceneObject* o) -> std::string {
      if (!o) {
        slot->reset();
        return {};
      }
      if constexpr (std::is_same_v<T, SceneObject>) {
        *slot = Ref<T>(o);
      } else if constexpr (std::is_same_v<T, Transform>) {
        *slot = Ref<T>(&o->transform());
      } else {
        T* comp = o->component<T>();
        if (!comp) return "object `" + o->name() + "` has no component of the expected type";
        *slot = Ref<T>(comp);
      }
      return {};
    });
  }
  static Json write(const Ref<T>& v, const FieldContext& c) {
    T* t = v.get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<T, SceneObject>) return writeObjectReference(t, c);
    else return writeObjectReference(&t->object(), c);
  }
};

// --- events ---------------------------------------------------------------

bool readEventBindings(const Json& j, std::vector<EventBinding>& out, const FieldContext& c);
Json writeEventBindings(const std::vector<EventBinding>& bindings, const FieldContext& c);

template <class... Args>
struct FieldCodec<Event<Args...>> {
  static bool read(const Json& j, Event<Args...>& e, const FieldContext& c) {
    // Bindings are filled in place by the reference fixups, so they live in the event itself.
    e.clearBindings();
    std::vector<EventBinding> parsed;
    if (!readEventBindings(j, parsed, c)) return false;
    for (auto& b : parsed) e.addBinding(std::move(b));
    auto& bindings = const_cast<std::vector<EventBinding>&>(e.bindings());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      EventBinding* slot = &bindings[i];
      std::string path = j[i].value("target", "");
      FieldContext item = c;
      item.field += "[" + std::to_string(i) + "]";
      if (!readObjectReference(Json(path), item, [slot](SceneObject* o) -> std::string {
            slot->target = Ref<SceneObject>(o);
            if (!o) return {};
            if (!detail::findByTypeName(*o, slot->component))
              return "object `" + o->name() + "` has no component `" + slot->component + "`";
            return {};
          }))
        return false;
    }
    return true;
  }
  static Json write(const Event<Args...>& e, const FieldContext& c) { return writeEventBindings(e.bindings(), c); }
};

}  // namespace openride
