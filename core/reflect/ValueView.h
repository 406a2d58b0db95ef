#pragma once
// A value of a scene, template or content file as the field codecs see it:
// null, true/false, a number, a text, a list or an object of named values.
// The file format stays inside core/reflect's sources; a codec reads through
// a ValueView and writes through a ValueSlot, and neither knows the format.
//
// Both are small handles onto a node the reflect layer owns; they live only
// as long as the file or dump they came from, like a string_view.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace openride {

class ValueView {
 public:
  bool isNull() const;
  bool isBool() const;
  /// A whole number written without a fraction (signed or unsigned).
  bool isInteger() const;
  /// A whole number too large for the signed range's negative side: read it with unsignedInteger().
  bool isUnsigned() const;
  /// A number written with a fraction or exponent.
  bool isFraction() const;
  bool isNumber() const;
  bool isText() const;
  bool isList() const;
  bool isObject() const;

  bool boolean() const;
  long long integer() const;
  unsigned long long unsignedInteger() const;
  double number() const;
  std::string text() const;

  /// Entries of a list, members of an object; 0 for anything else.
  std::size_t size() const;
  ValueView operator[](std::size_t index) const;
  /// The member `name` of an object; nullopt when absent or not an object.
  std::optional<ValueView> find(const std::string& name) const;
  bool contains(const std::string& name) const { return find(name).has_value(); }
  /// The member names of an object, in name order.
  std::vector<std::string> memberNames() const;

  /// The value as it is written in the file, cut to about 60 characters, for messages.
  std::string describe() const;

  /// For core/reflect's own sources: the node this view reads.
  explicit ValueView(const void* node) : node_(node) {}
  const void* node() const { return node_; }

 private:
  const void* node_;
};

class ValueSlot {
 public:
  void setNull();
  void set(bool value);
  void set(long long value);
  void set(unsigned long long value);
  void set(double value);
  void set(const std::string& value);
  void set(const char* value) { set(std::string(value)); }

  /// Turns the slot into an empty list or object (so that an empty one is still written).
  void makeList();
  void makeObject();
  /// A new last entry of the list (null until set). Use it before the next append.
  ValueSlot append();
  /// The member `name` of the object, created as null when absent.
  ValueSlot member(const std::string& name);

  /// For core/reflect's own sources: the node this slot writes.
  explicit ValueSlot(void* node) : node_(node) {}
  void* node() const { return node_; }

 private:
  void* node_;
};

}  // namespace openride
