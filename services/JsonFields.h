#pragma once
// Typed reads from a request body. Each failure is a 400 naming the field and
// what it expected, so a client developer can fix the call from the message.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "services/ApiError.h"

namespace openride::services {

nlohmann::json parseBody(const std::string& body, ErrorKind kind);

const nlohmann::json* optionalField(const nlohmann::json& object, const char* name,
                                    ErrorKind kind);
std::string stringField(const nlohmann::json& object, const char* name, ErrorKind kind);
std::int64_t integerField(const nlohmann::json& object, const char* name, ErrorKind kind,
                          std::int64_t fallback, std::int64_t lowest, std::int64_t highest);
bool boolField(const nlohmann::json& object, const char* name, ErrorKind kind, bool fallback);

[[noreturn]] void badRequest(ErrorKind kind, const std::string& message);

}  // namespace openride::services
