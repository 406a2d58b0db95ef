#pragma once
// How each field type is read from and written to scene files. Components
// describe their fields with `template <class F> void describe(F& f)`; the
// reader and writer visit them and use the codec of each field's type.
// Codecs see file values through ValueView and ValueSlot only, so a type of
// any layer can have one without knowing the file format. A type that is
// written as one text needs no codec of its own: see TextField below.
#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/math/Color.h"
#include "core/math/Curve.h"
#include "core/math/Quat.h"
#include "core/math/Vec2.h"
#include "core/math/Vec3.h"
#include "core/reflect/EnumNames.h"
#include "core/reflect/Event.h"
#include "core/reflect/LoadScope.h"
#include "core/reflect/TemplateRef.h"
#include "core/reflect/ValueView.h"
#include "core/scene/Handle.h"
#include "core/scene/SceneObject.h"
#include "core/time/Result.h"

namespace openride {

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

// A codec's read() answers a bare bool and is the one place in core/ that may:
// it is a visitor inside a file's load, and every fault it finds goes, located,
// to the LoadScope through FieldContext::error, so the load reports them all
// at once as one Result (readDescribedFile, the scene and template loaders).
// The bool only tells the caller whether to keep the value it was given.
/// Adds "[i]" to a field's path. Appended piece by piece: GCC 12 reports a
/// false overlap (-Wrestrict) in `"[" + std::to_string(i)` inlined into every reader.
inline void appendIndex(std::string& field, std::size_t i) {
  field += '[';
  field += std::to_string(i);
  field += ']';
}

template <class T, class = void>
struct FieldCodec;  // no codec: the describe() of the type names an unsupported field type


// --- scalars -----------------------------------------------------------

template <>
struct FieldCodec<bool> {
  static bool read(ValueView j, bool& v, const FieldContext& c) {
    if (j.isBool()) { v = j.boolean(); return true; }
    if (j.isInteger()) { v = j.integer() != 0; return true; }
    c.error("expects true or false, got " + j.describe());
    return false;
  }
  static void write(const bool& v, ValueSlot out, const FieldContext&) { out.set(v); }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static bool read(ValueView j, T& v, const FieldContext& c) {
    if (j.isInteger() || j.isUnsigned()) {
      if (j.isUnsigned()) {
        auto u = j.unsignedInteger();
        if (u > static_cast<unsigned long long>(std::numeric_limits<T>::max())) return outOfRange(j, c);
        v = static_cast<T>(u);
      } else {
        auto s = j.integer();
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
    if (j.isFraction() && j.number() == static_cast<double>(static_cast<long long>(j.number()))) {
      v = static_cast<T>(j.number());
      return true;
    }
    c.error("expects a whole number, got " + j.describe());
    return false;
  }
  static bool outOfRange(ValueView j, const FieldContext& c) {
    c.error("value " + j.describe() + " is out of range");
    return false;
  }
  static void write(const T& v, ValueSlot out, const FieldContext&) {
    if constexpr (std::is_signed_v<T>) out.set(static_cast<long long>(v));
    else out.set(static_cast<unsigned long long>(v));
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool read(ValueView j, T& v, const FieldContext& c) {
    if (j.isNumber()) { v = static_cast<T>(j.number()); return true; }
    // JSON has no infinity; a few fields (maximum angular velocity) need it.
    if (j.isText() && (j.text() == "Infinity" || j.text() == "-Infinity")) {
      v = j.text()[0] == '-' ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
      return true;
    }
    c.error("expects a number, got " + j.describe());
    return false;
  }
  static void write(const T& v, ValueSlot out, const FieldContext&) {
    if (std::isinf(v)) out.set(v > 0 ? "Infinity" : "-Infinity");
    else if (std::isnan(v)) out.setNull();
    else out.set(static_cast<double>(v));
  }
};

// Enumerations are written by name (core/reflect/EnumNames.h); flag sets as a list of names.
template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static_assert(NamedEnum<T> || FlagEnum<T>,
                "a described enumeration needs its names: describeEnum() or describeFlags() beside it");

  static bool read(ValueView j, T& v, const FieldContext& c) {
    if constexpr (FlagEnum<T>) {
      std::vector<std::string> names;
      bool texts = j.isList();
      for (std::size_t i = 0; texts && i < j.size(); ++i) {
        texts = j[i].isText();
        if (texts) names.push_back(j[i].text());
      }
      if (auto flags = texts ? flagsFromNames<T>(names) : std::nullopt) {
        v = *flags;
        return true;
      }
      c.error("expects a list of " + enumNameList<T>() + ", got " + j.describe());
    } else {
      if (auto named = j.isText() ? enumFromName<T>(j.text()) : std::nullopt) {
        v = *named;
        return true;
      }
      c.error("expects one of " + enumNameList<T>() + ", got " + j.describe());
    }
    return false;
  }
  static void write(const T& v, ValueSlot out, const FieldContext&) {
    if constexpr (FlagEnum<T>) {
      out.makeList();
      for (std::string_view name : flagNames(v)) out.append().set(std::string(name));
    } else {
      // A number cast into the enumeration has no name; null reads back as an error, not as another value.
      std::string_view name = enumName(v);
      if (name.empty()) out.setNull();
      else out.set(std::string(name));
    }
  }
};

template <>
struct FieldCodec<std::string> {
  static bool read(ValueView j, std::string& v, const FieldContext& c) {
    if (j.isText()) { v = j.text(); return true; }
    c.error("expects a text, got " + j.describe());
    return false;
  }
  static void write(const std::string& v, ValueSlot out, const FieldContext&) { out.set(v); }
};

/// A type written as one text in files (a key as "W", "Space" or "Left"): it
/// gives its text with `toText()` and is read back with `fromText`, whose error
/// says what was expected ("expects a key name such as ..."). `kTextForm` names
/// that text for values that are no text at all. An empty text is written as
/// null, and null reads as the type's default value.
template <class T>
concept TextField = std::default_initializable<T> && requires(const T& v, const std::string& s) {
  { v.toText() } -> std::convertible_to<std::string>;
  { T::fromText(s) } -> std::same_as<Result<T>>;
  { T::kTextForm } -> std::convertible_to<const char*>;
};

template <TextField T>
struct FieldCodec<T> {
  static bool read(ValueView j, T& v, const FieldContext& c) {
    if (j.isNull()) {
      v = T{};
      return true;
    }
    if (!j.isText()) {
      c.error(std::string("expects ") + T::kTextForm + ", got " + j.describe());
      return false;
    }
    Result<T> parsed = T::fromText(j.text());
    if (!parsed) {
      c.error(parsed.error().message + ", got " + j.describe());
      return false;
    }
    v = std::move(parsed.value());
    return true;
  }
  static void write(const T& v, ValueSlot out, const FieldContext&) {
    std::string text = v.toText();
    if (text.empty()) out.setNull();
    else out.set(text);
  }
};

// --- math ----------------------------------------------------------------

bool readFloats(ValueView j, float* out, std::size_t minCount, std::size_t maxCount, const FieldContext& c,
                const char* what);
/// Writes a list of numbers ([x, y, z], [r, g, b, a], ...).
void writeFloats(ValueSlot out, std::initializer_list<float> values);

template <>
struct FieldCodec<Vec2> {
  static bool read(ValueView j, Vec2& v, const FieldContext& c) {
    float f[2];
    if (!readFloats(j, f, 2, 2, c, "[x, y]")) return false;
    v = {f[0], f[1]};
    return true;
  }
  static void write(const Vec2& v, ValueSlot out, const FieldContext&) { writeFloats(out, {v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
  static bool read(ValueView j, Vec3& v, const FieldContext& c) {
    float f[3];
    if (!readFloats(j, f, 3, 3, c, "[x, y, z]")) return false;
    v = {f[0], f[1], f[2]};
    return true;
  }
  static void write(const Vec3& v, ValueSlot out, const FieldContext&) { writeFloats(out, {v.x, v.y, v.z}); }
};

/// Rotations are written as Euler degrees [pitch, yaw, roll]; [x, y, z, w] is read too.
template <>
struct FieldCodec<Quat> {
  static bool read(ValueView j, Quat& v, const FieldContext& c) {
    float f[4] = {0, 0, 0, 1};
    if (!readFloats(j, f, 3, 4, c, "[pitch, yaw, roll] in degrees")) return false;
    v = j.size() == 3 ? Quat::euler(f[0], f[1], f[2]) : Quat{f[0], f[1], f[2], f[3]}.normalized();
    return true;
  }
  static void write(const Quat& v, ValueSlot out, const FieldContext&) {
    Vec3 e = v.toEuler();
    writeFloats(out, {e.x, e.y, e.z});
  }
};

/// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
  static bool read(ValueView j, Color& v, const FieldContext& c);
  static void write(const Color& v, ValueSlot out, const FieldContext&) { writeFloats(out, {v.r, v.g, v.b, v.a}); }
};

/// {"keys": [[time, value, inTangent, outTangent], ...]}
template <>
struct FieldCodec<Curve> {
  static bool read(ValueView j, Curve& v, const FieldContext& c);
  static void write(const Curve& v, ValueSlot out, const FieldContext&);
};

template <>
struct FieldCodec<TemplateRef> {
  static bool read(ValueView j, TemplateRef& v, const FieldContext& c) {
    if (j.isNull()) { v = {}; return true; }
    if (j.isText()) { v.name = j.text(); return true; }
    c.error("expects a template name, got " + j.describe());
    return false;
  }
  static void write(const TemplateRef& v, ValueSlot out, const FieldContext&) {
    if (v.name.empty()) out.setNull();
    else out.set(v.name);
  }
};

// --- containers ------------------------------------------------------------

template <class T>
struct FieldCodec<std::vector<T>> {
  static bool read(ValueView j, std::vector<T>& v, const FieldContext& c) {
    if (!j.isList()) {
      c.error("expects a list, got " + j.describe());
      return false;
    }
    v.clear();
    v.resize(j.size());
    bool ok = true;
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldContext item = c;
      appendIndex(item.field, i);
      ok = FieldCodec<T>::read(j[i], v[i], item) && ok;
    }
    return ok;
  }
  static void write(const std::vector<T>& v, ValueSlot out, const FieldContext& c) {
    out.makeList();
    for (const T& item : v) FieldCodec<T>::write(item, out.append(), c);
  }
};

template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static bool read(ValueView j, std::array<T, N>& v, const FieldContext& c) {
    if (!j.isList() || j.size() != N) {
      c.error("expects a list of " + std::to_string(N) + ", got " + j.describe());
      return false;
    }
    bool ok = true;
    for (std::size_t i = 0; i < N; ++i) {
      FieldContext item = c;
      appendIndex(item.field, i);
      ok = FieldCodec<T>::read(j[i], v[i], item) && ok;
    }
    return ok;
  }
  static void write(const std::array<T, N>& v, ValueSlot out, const FieldContext& c) {
    out.makeList();
    for (const T& item : v) FieldCodec<T>::write(item, out.append(), c);
  }
};

// --- references ------------------------------------------------------------

void writeObjectReference(const SceneObject* target, ValueSlot out, const FieldContext& c);
/// Reads a reference value: null, a path (resolved later), or a live handle in copies.
/// `assign` gets the target object (or null) and returns an error text or "".
bool readObjectReference(ValueView j, const FieldContext& c, std::function<std::string(SceneObject*)> assign);
/// The same for a reference given as its path ("" for none).
bool readObjectPath(const std::string& path, const FieldContext& c, std::function<std::string(SceneObject*)> assign);

template <class T>
struct FieldCodec<Ref<T>> {
  static bool read(ValueView j, Ref<T>& v, const FieldContext& c) {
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
  static void write(const Ref<T>& v, ValueSlot out, const FieldContext& c) {
    T* t = v.get();
    if (!t) out.setNull();
    else if constexpr (std::is_same_v<T, SceneObject>) writeObjectReference(t, out, c);
    else writeObjectReference(&t->object(), out, c);
  }
};

// --- events ---------------------------------------------------------------

bool readEventBindings(ValueView j, std::vector<EventBinding>& out, const FieldContext& c);
void writeEventBindings(const std::vector<EventBinding>& bindings, ValueSlot out, const FieldContext& c);

template <class... Args>
struct FieldCodec<Event<Args...>> {
  static bool read(ValueView j, Event<Args...>& e, const FieldContext& c) {
    // Bindings are filled in place by the reference fixups, so they live in the event itself.
    e.clearBindings();
    std::vector<EventBinding> parsed;
    if (!readEventBindings(j, parsed, c)) return false;
    for (auto& b : parsed) e.addBinding(std::move(b));
    auto& bindings = const_cast<std::vector<EventBinding>&>(e.bindings());
    for (std::size_t i = 0; i < bindings.size(); ++i) {
      EventBinding* slot = &bindings[i];
      auto target = j[i].find("target");
      std::string path = target && target->isText() ? target->text() : "";
      FieldContext item = c;
      appendIndex(item.field, i);
      if (!readObjectPath(path, item, [slot](SceneObject* o) -> std::string {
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
  static void write(const Event<Args...>& e, ValueSlot out, const FieldContext& c) {
    writeEventBindings(e.bindings(), out, c);
  }
};

}  // namespace openride
