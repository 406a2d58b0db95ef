#pragma once
// Replicated variables and fixed texts as fields of scene files, the dump and
// the scenario runner's watch list. Include it where a networked component's
// type is registered, so its describe() may list replicated variables.
#include "core/net/FixedString.h"
#include "core/net/Replicated.h"
#include "core/reflect/FieldCodec.h"

namespace openride {

template <std::size_t N>
struct FieldCodec<net::FixedString<N>> {
  static bool read(ValueView j, net::FixedString<N>& v, const FieldContext& c) {
    std::string text;
    if (!FieldCodec<std::string>::read(j, text, c)) return false;
    v = net::FixedString<N>(text);  // cut after the last whole character that fits, as on the wire
    return true;
  }
  static void write(const net::FixedString<N>& v, ValueSlot out, const FieldContext&) { out.set(v.str()); }
};

/// The value is the variable's initial value in files; writing it follows the
/// variable's own rules (only the owner may).
template <class T>
struct FieldCodec<net::Replicated<T>> {
  static bool read(ValueView j, net::Replicated<T>& v, const FieldContext& c) {
    T value = v.value();
    if (!FieldCodec<T>::read(j, value, c)) return false;
    v.set(value);
    return true;
  }
  static void write(const net::Replicated<T>& v, ValueSlot out, const FieldContext& c) {
    FieldCodec<T>::write(v.value(), out, c);
  }
};

}  // namespace openride
