/*
 * Parses request bodies and reads typed fields from them, refusing bad input with a 400 that names
 * the field. The readers look a field up through optionalField(), so a missing field and an
 * explicit null are treated alike, and report through badRequest().
 */
#include "services/JsonFields.h"

namespace openride::services {

// Must always throw: callers go on to use the value straight after it without a return.
void badRequest(ErrorKind kind, const std::string& message) { throw ApiError(400, kind, message); }

nlohmann::json parseBody(const std::string& body, ErrorKind kind) {
  // An empty body counts as {}, so calls that need no fields may omit it.
  if (body.empty()) return nlohmann::json::object();
  // With exceptions turned off, bad text gives a discarded value, which becomes a 400 here and not
  // an internal error.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) badRequest(kind, "request body is not valid JSON");
  if (!parsed.is_object()) badRequest(kind, "request body must be a JSON object");
  return parsed;
}

// The pointer refers into `object`, so it is valid only while that lives unchanged.
const nlohmann::json* optionalField(const nlohmann::json& object, const char* name, ErrorKind) {
  auto it = object.find(name);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::string stringField(const nlohmann::json& object, const char* name, ErrorKind kind) {
  const nlohmann::json* value = optionalField(object, name, kind);
  if (!value) badRequest(kind, std::string(name) + ": required");
  if (!value->is_string()) badRequest(kind, std::string(name) + ": expected a string");
  return value->get<std::string>();
}

std::int64_t integerField(const nlohmann::json& object, const char* name, ErrorKind kind,
                          std::int64_t fallback, std::int64_t lowest, std::int64_t highest) {
  const nlohmann::json* value = optionalField(object, name, kind);
  if (!value) return fallback;
  // 1.0 is a floating-point number in JSON terms and is refused. The fallback above is returned
  // without a range check.
  if (!value->is_number_integer())
    badRequest(kind, std::string(name) + ": expected an integer");
  // Large unsigned values do not fit a signed read; they are out of range anyway.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(highest))
    badRequest(kind, std::string(name) + ": must be at most " + std::to_string(highest));
  std::int64_t number = value->get<std::int64_t>();
  // With a range of 0 to 1, 2 is already refused by the unsigned check, while -1 is caught here.
  if (number < lowest || number > highest)
    badRequest(kind, std::string(name) + ": must be between " + std::to_string(lowest) + " and " +
                         std::to_string(highest));
  return number;
}

bool boolField(const nlohmann::json& object, const char* name, ErrorKind kind, bool fallback) {
  const nlohmann::json* value = optionalField(object, name, kind);
  if (!value) return fallback;
  // Numbers and strings are not converted: 1 or "true" is refused.
  if (!value->is_boolean()) badRequest(kind, std::string(name) + ": expected true or false");
  return value->get<bool>();
}

}  // namespace openride::services
