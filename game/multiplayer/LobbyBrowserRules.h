#pragma once
// The lobby browser's rules on texts: which room names may be hosted, and
// whether a room's version says this build is outdated.
#include <string>

namespace openride::multiplayer {

/// The zero-width space the original input display ended its text with; the name rule counts it.
inline constexpr const char* kInputEndMarker = "\xE2\x80\x8B";

/// 2 to 12 UTF-16 units (end marker included), each up to the marker with a low byte from '0' (48) to 'z' (122).
bool roomNameAccepted(const std::string& utf8Name);
/// True when a room of `roomVersion` runs a newer build than `ownVersion` ("1.2.10" beats "1.2.9");
/// never for "dev" on either side or for versions that are not dotted whole numbers.
bool roomIsNewer(const std::string& roomVersion, const std::string& ownVersion);

}  // namespace openride::multiplayer
