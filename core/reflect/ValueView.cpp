/*
 * Implements the JSON-free handles on top of nlohmann::json. A view or slot holds only an untyped
 * pointer, which each call turns back into a Json node through jsonOf, so the node must outlive
 * the handle. Reads never change the node, while a slot writes straight into the tree it points
 * to.
 */
#include "core/reflect/ValueView.h"

#include "core/reflect/SceneJson.h"

namespace openride {

bool ValueView::isNull() const { return jsonOf(*this).is_null(); }
bool ValueView::isBool() const { return jsonOf(*this).is_boolean(); }
bool ValueView::isInteger() const { return jsonOf(*this).is_number_integer(); }
// The parser stores whole numbers without a minus sign as unsigned, so 5 is both isInteger and
// isUnsigned, while -5 is only isInteger.
bool ValueView::isUnsigned() const { return jsonOf(*this).is_number_unsigned(); }
bool ValueView::isFraction() const { return jsonOf(*this).is_number_float(); }
bool ValueView::isNumber() const { return jsonOf(*this).is_number(); }
bool ValueView::isText() const { return jsonOf(*this).is_string(); }
bool ValueView::isList() const { return jsonOf(*this).is_array(); }
bool ValueView::isObject() const { return jsonOf(*this).is_object(); }

// These getters throw when the JSON type can't be converted, so check the kind first. Numbers do
// convert between each other: integer() reads 2.7 as 2.
bool ValueView::boolean() const { return jsonOf(*this).get<bool>(); }
long long ValueView::integer() const { return jsonOf(*this).get<long long>(); }
unsigned long long ValueView::unsignedInteger() const { return jsonOf(*this).get<unsigned long long>(); }
double ValueView::number() const { return jsonOf(*this).get<double>(); }
std::string ValueView::text() const { return jsonOf(*this).get<std::string>(); }

std::size_t ValueView::size() const {
  const Json& j = jsonOf(*this);
  return j.is_array() || j.is_object() ? j.size() : 0;
}

// For lists only, with an index below size(); the JSON library doesn't check the bounds here.
ValueView ValueView::operator[](std::size_t index) const { return ValueView(&jsonOf(*this)[index]); }

std::optional<ValueView> ValueView::find(const std::string& name) const {
  const Json& j = jsonOf(*this);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find(name);
  if (it == j.end()) return std::nullopt;
  return ValueView(&*it);
}

std::vector<std::string> ValueView::memberNames() const {
  std::vector<std::string> names;
  const Json& j = jsonOf(*this);
  if (!j.is_object()) return names;
  for (auto it = j.begin(); it != j.end(); ++it) names.push_back(it.key());
  return names;
}

std::string ValueView::describe() const { return describeJson(jsonOf(*this)); }

void ValueSlot::setNull() { jsonOf(*this) = nullptr; }
void ValueSlot::set(bool value) { jsonOf(*this) = value; }
void ValueSlot::set(long long value) { jsonOf(*this) = value; }
void ValueSlot::set(unsigned long long value) { jsonOf(*this) = value; }
void ValueSlot::set(double value) { jsonOf(*this) = value; }
void ValueSlot::set(const std::string& value) { jsonOf(*this) = value; }

void ValueSlot::makeList() { jsonOf(*this) = Json::array(); }
void ValueSlot::makeObject() { jsonOf(*this) = Json::object(); }

// Growing the list may move its entries, which would leave slots from earlier appends pointing at
// freed memory.
ValueSlot ValueSlot::append() {
  Json& j = jsonOf(*this);
  j.push_back(nullptr);
  return ValueSlot(&j.back());
}

ValueSlot ValueSlot::member(const std::string& name) { return ValueSlot(&jsonOf(*this)[name]); }

std::string describeJson(const Json& j) {
  std::string text = j.dump();
  // 57 characters plus the dots make 60, so a text of exactly 60 stays whole.
  if (text.size() > 60) text = text.substr(0, 57) + "...";
  return text;
}

}  // namespace openride
