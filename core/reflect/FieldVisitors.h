#pragma once
// The two visitors a component's describe() is called with: FieldReader sets
// fields from a file's "fields" object, FieldWriter turns them into JSON.
// Nested plain structs with their own describe() are objects in the file.
#include <set>
#include <string>

#include "core/reflect/FieldCodec.h"

namespace openride {

class FieldReader {
 public:
  FieldReader(const Json& fields, FieldContext context) : fields_(fields), context_(std::move(context)) {}

  template <class T>
  void operator()(const char* name, T& value) {
    if (!fields_.is_object()) return;
    auto it = fields_.find(name);
    if (it == fields_.end()) return;
    consumed_.insert(name);
    FieldContext c = context_;
    c.field += (c.field.empty() ? "" : ".") + std::string(name);
    readValue(*it, value, c);
  }

  /// Reports every key of the object no describe() asked for.
  void reportUnknown() const;

  template <class T>
  static void readValue(const Json& j, T& value, const FieldContext& c) {
    if constexpr (requires(FieldReader& r) { value.describe(r); }) {
      if (!j.is_object()) {
        c.error("expects an object of fields, got " + describeJson(j));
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
  const Json& fields_;
  FieldContext context_;
  std::set<std::string> consumed_;
};

// Vectors and arrays of described structs go through the same path as other elements.
template <class T>
  requires requires(T& t, FieldReader& r) { t.describe(r); }
struct FieldCodec<T> {
  static bool read(const Json& j, T& v, const FieldContext& c) {
    FieldReader::readValue(j, v, c);
    return true;
  }
  static Json write(const T& v, const FieldContext& c);
};

class FieldWriter {
 public:
  explicit FieldWriter(FieldContext context) : context_(std::move(context)) {}

  template <class T>
  void operator()(const char* name, T& value) {
    out_[name] = FieldCodec<std::remove_const_t<T>>::write(value, context_);
  }
  Json& result() { return out_; }

 private:
  FieldContext context_;
  Json out_ = Json::object();
};

template <class T>
  requires requires(T& t, FieldReader& r) { t.describe(r); }
Json FieldCodec<T>::write(const T& v, const FieldContext& c) {
  FieldWriter w(c);
  const_cast<T&>(v).describe(w);
  return w.result();
}

}  // namespace openride
