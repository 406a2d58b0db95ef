#pragma once
// The two visitors a component's describe() is called with: FieldReader sets
// fields from a file's "fields" object, FieldWriter writes them into one.
// Nested plain structs with their own describe() are objects in the file.
#include <set>
#include <string>

#include "core/reflect/FieldCodec.h"

namespace openride {

class FieldReader {
 public:
  FieldReader(ValueView fields, FieldContext context) : fields_(fields), context_(std::move(context)) {}

  template <class T>
  void operator()(const char* name, T& value) {
    auto found = fields_.find(name);
    if (!found) return;
    consumed_.insert(name);
    FieldContext c = context_;
    // Appended piecewise: GCC 12 sees a false overlap in `"." + std::string(name)`
    // inlined here (-Wrestrict) in every file that reads fields.
    if (!c.field.empty()) c.field += '.';
    c.field += name;
    readValue(*found, value, c);
  }

  /// Reports every key of the object no describe() asked for.
  void reportUnknown() const;

  template <class T>
  static void readValue(ValueView j, T& value, const FieldContext& c) {
    if constexpr (requires(FieldReader& r) { value.describe(r); }) {
      if (!j.isObject()) {
        c.error("expects an object of fields, got " + j.describe());
        return;
      }
      FieldContext inner = c;
      FieldReader nested(j, inner);
      value.describe(nested);
      nested.reportUnknown();
    } else if constexpr (requires(FieldReader& r) { FieldCodec<T>::read(j, value, c); }) {
      FieldCodec<T>::read(j, value, c);
    } else {
      static_assert(sizeof(T) == 0, "field type has no codec");
    }
  }

 private:
  ValueView fields_;
  FieldContext context_;
  std::set<std::string> consumed_;
};

/// Writes a described struct as an object of its fields (defined below FieldWriter).
template <class T>
void writeDescribed(const T& v, ValueSlot out, const FieldContext& c);

// Vectors and arrays of described structs go through the same path as other elements.
template <class T>
  requires requires(T& t, FieldReader& r) { t.describe(r); }
struct FieldCodec<T> {
  static bool read(ValueView j, T& v, const FieldContext& c) {
    FieldReader::readValue(j, v, c);
    return true;
  }
  // Defined here, not out of line: clang 14 matches an out-of-line member of a
  // constrained partial specialisation to the wrong one.
  static void write(const T& v, ValueSlot out, const FieldContext& c) { writeDescribed(v, out, c); }
};

class FieldWriter {
 public:
  /// Writes into `out`, which becomes an object of the visited fields.
  FieldWriter(ValueSlot out, FieldContext context) : out_(out), context_(std::move(context)) { out_.makeObject(); }

  template <class T>
  void operator()(const char* name, T& value) {
    FieldCodec<std::remove_const_t<T>>::write(value, out_.member(name), context_);
  }

 private:
  ValueSlot out_;
  FieldContext context_;
};

template <class T>
void writeDescribed(const T& v, ValueSlot out, const FieldContext& c) {
  FieldWriter w(out, c);
  const_cast<T&>(v).describe(w);
}

}  // namespace openride
