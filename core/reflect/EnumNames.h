#pragma once
// The names an enumeration's values have in scene and template files. Files hold
// names, never numbers, so reordering an enumeration cannot silently change what
// a file means. An enumeration that a component describes lists its names once,
// in its own header, with a function found by argument-dependent lookup:
//
//   constexpr EnumNames<JointMotion, 3> describeEnum(JointMotion) {
//     return {{{JointMotion::Locked, "locked"}, {JointMotion::Limited, "limited"}, {JointMotion::Free, "free"}}};
//   }
//
// A set of flags combined with | lists its single flags with describeFlags()
// instead, and is written as a list of the names of the flags it holds.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace openride {

template <class E>
struct EnumName {
  E value;
  std::string_view name;
};

template <class E, std::size_t N>
using EnumNames = std::array<EnumName<E>, N>;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E e) { describeEnum(e); };

template <class E>
concept FlagEnum = std::is_enum_v<E> && requires(E e) { describeFlags(e); };

namespace detail {
template <class E>
constexpr auto enumTable() {
  if constexpr (NamedEnum<E>) return describeEnum(E{});
  else return describeFlags(E{});
}
}  // namespace detail

/// The value called `name`, or nothing when no value has that name.
template <class E>
  requires NamedEnum<E> || FlagEnum<E>
std::optional<E> enumFromName(std::string_view name) {
  for (const auto& entry : detail::enumTable<E>())
    if (entry.name == name) return entry.value;
  return std::nullopt;
}

/// The name of `value`; empty for a value outside the table (a number cast into the enumeration).
template <class E>
  requires NamedEnum<E>
std::string_view enumName(E value) {
  for (const auto& entry : describeEnum(E{}))
    if (entry.value == value) return entry.name;
  return {};
}

/// The names of the flags set in `value`, in table order.
template <class E>
  requires FlagEnum<E>
std::vector<std::string_view> flagNames(E value) {
  using U = std::underlying_type_t<E>;
  std::vector<std::string_view> out;
  for (const auto& entry : describeFlags(E{}))
    if ((static_cast<U>(value) & static_cast<U>(entry.value)) == static_cast<U>(entry.value)) out.push_back(entry.name);
  return out;
}

/// Every flag of `names` combined, or nothing when one of them is not a flag's name.
template <class E>
  requires FlagEnum<E>
std::optional<E> flagsFromNames(const std::vector<std::string>& names) {
  using U = std::underlying_type_t<E>;
  U bits = 0;
  for (const std::string& name : names) {
    std::optional<E> flag = enumFromName<E>(name);
    if (!flag) return std::nullopt;
    bits |= static_cast<U>(*flag);
  }
  return static_cast<E>(bits);
}

/// "\"locked\", \"limited\", \"free\"": the allowed names, for messages.
template <class E>
  requires NamedEnum<E> || FlagEnum<E>
std::string enumNameList() {
  std::string out;
  for (const auto& entry : detail::enumTable<E>()) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += entry.name;
    out += '"';
  }
  return out;
}

}  // namespace openride
