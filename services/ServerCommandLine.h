#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "services/ServicesServer.h"

namespace openride::services {

/// The environment variable the operator key is read from when no option gives it.
inline constexpr const char* kOperatorKeyVariable = "OPENRIDE_OPERATOR_KEY";
/// Every option with a value is also read from OPENRIDE_SERVICES_<NAME>
/// ("--lobby-timeout": OPENRIDE_SERVICES_LOBBY_TIMEOUT).
inline constexpr const char* kSettingsVariablePrefix = "OPENRIDE_SERVICES_";
/// The passwords of the PostgreSQL store and the Redis cache, when not in a file.
inline constexpr const char* kDatabasePasswordVariable = "OPENRIDE_SERVICES_DATABASE_PASSWORD";
inline constexpr const char* kCachePasswordVariable = "OPENRIDE_SERVICES_CACHE_PASSWORD";

enum class CommandLineResult { Run, Help, Version, Error };

/// Reads the server's options; on Error, `message` says which argument is wrong.
CommandLineResult parseServerCommandLine(const std::vector<std::string>& args,
                                         ServerOptions& options, std::string& message);

std::string serverUsage();
/// The operator key held in the file at `path` (trailing line ends and spaces dropped); false when unreadable.
bool readOperatorKeyFile(const std::string& path, std::string& key);
/// The shortest operator key accepted: shorter keys could be guessed through the login's allowance.
inline constexpr std::size_t kShortestOperatorKey = 16;
/// "openride-services 0.1.0\n": the project's version.
std::string serverVersion();

}  // namespace openride::services
