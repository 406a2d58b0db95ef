#pragma once
// Lobby times travel as ISO-8601 UTC text ("2026-03-01T12:00:00.250Z").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace openride::services {

std::string formatIsoTime(std::int64_t epochMs);
/// Accepts "YYYY-MM-DDTHH:MM:SS" with optional ".fff" and a final "Z".
std::optional<std::int64_t> parseIsoTime(std::string_view text);

}  // namespace openride::services
