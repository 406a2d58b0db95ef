#pragma once
// The JSON forms of the services' records, as the server speaks them.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/services/AdvertRecords.h"
#include "core/services/LobbyQueryOptions.h"
#include "core/services/LobbyRecords.h"
#include "core/services/RelayAllocation.h"
#include "core/time/Result.h"

namespace openride::services {

nlohmann::json createLobbyJson(const std::string& name, int maxPlayers,
                               const LobbyCreateOptions& options);
nlohmann::json queryJson(const LobbyQueryOptions& options);

/// Reads a reply's fields without exceptions: a missing or mistyped field gives
/// an empty value and keeps the first fault with its path ("relay.port expects
/// a whole number from 1 to 65535, got \"x\""), which finish() hands back.
class ReplyReader {
 public:
  /// `where` is the path of `object` in the reply, ending in a dot ("relay.").
  const nlohmann::json& member(const nlohmann::json& object, const std::string& key, const std::string& where = "");
  std::string text(const nlohmann::json& object, const std::string& key, const std::string& where = "");
  /// An optional text: `fallback` when the key is absent.
  std::string text(const nlohmann::json& object, const std::string& key, const std::string& fallback,
                   const std::string& where);
  std::string text(const nlohmann::json& object, const std::string& key, const char* fallback) {
    return text(object, key, std::string(fallback), "");
  }
  std::int64_t whole(const nlohmann::json& object, const std::string& key, std::int64_t min, std::int64_t max,
                     const std::string& where = "");
  bool flag(const nlohmann::json& object, const std::string& key, const std::string& where = "");
  const nlohmann::json& list(const nlohmann::json& object, const std::string& key, const std::string& where = "");

  void fail(const std::string& path, const std::string& what);
  bool ok() const { return error_.empty(); }
  template <class T>
  Result<T> finish(T value) const {
    if (ok()) return value;
    return Result<T>::failure("services", error_);
  }

 private:
  std::string error_;
};

/// A reply of the wrong shape is an error naming its first bad field.
Result<Lobby> lobbyFromJson(const nlohmann::json& json);
Result<AdvertFill> advertFillFromJson(const nlohmann::json& json);
Result<LobbyQueryPage> pageFromJson(const nlohmann::json& json);
Result<RelayAllocation> allocationFromJson(const nlohmann::json& json);

}  // namespace openride::services
