#include "platform/httplib/ServicesJson.h"

#include <stdexcept>
#include <utility>

#include "core/services/IsoTime.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

namespace wire = lobbywire;

/// A word of the reply the wire refuses ends the parse with its reason.
template <class T>
T accepted(Result<T> parsed, const std::string& where) {
  if (!parsed) throw std::invalid_argument(where + ": " + parsed.error().message);
  return std::move(parsed.value());
}

std::vector<std::uint8_t> base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto at = alphabet.find(c);
    if (at == std::string::npos) throw std::invalid_argument("key is not base64");
    buffer = (buffer << 6) | static_cast<unsigned>(at);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>((buffer >> bits) & 0xff));
    }
  }
  return out;
}

}  // namespace

Json createLobbyJson(const std::string& name, int maxPlayers, const LobbyCreateOptions& options) {
  Json data = Json::object();
  for (const auto& [key, entry] : options.data)
    data[key] = {{wire::kValue, entry.value},
                 {wire::kVisibility, wire::name(entry.visibility)},
                 {wire::kIndex, entry.index}};
  return {{wire::kName, name},
          {wire::kMaxPlayers, maxPlayers},
          {wire::kIsPrivate, options.isPrivate},
          {wire::kData, data}};
}

Json queryJson(const LobbyQueryOptions& options) {
  Json out = {{wire::kSampleResults, options.sampleResults}};
  if (options.count) out[wire::kCount] = *options.count;
  if (options.skip) out[wire::kSkip] = *options.skip;
  Json filters = Json::array();
  for (const LobbyQueryFilter& f : options.filters)
    filters.push_back(
        {{wire::kField, wire::name(f.field)}, {wire::kOp, wire::name(f.op)}, {wire::kValue, f.value}});
  Json order = Json::array();
  for (const LobbyQueryOrder& o : options.order)
    order.push_back({{wire::kField, wire::name(o.field)}, {wire::kAscending, o.ascending}});
  out[wire::kFilters] = filters;
  out[wire::kOrder] = order;
  if (!options.continuationToken.empty()) out[wire::kContinuationToken] = options.continuationToken;
  return out;
}

Lobby lobbyFromJson(const Json& json) {
  Lobby lobby;
  lobby.id = json.at(wire::kId).get<std::string>();
  lobby.name = json.at(wire::kName).get<std::string>();
  lobby.maxPlayers = json.at(wire::kMaxPlayers).get<int>();
  lobby.isPrivate = json.at(wire::kIsPrivate).get<bool>();
  lobby.hostId = json.at(wire::kHostId).get<std::string>();
  auto time = [&json](const char* key) -> std::int64_t {
    const std::string text = json.value(key, "");
    if (text.empty()) return 0;
    if (auto ms = parseIsoTime(text)) return *ms;
    throw std::invalid_argument(std::string(key) + ": not an ISO-8601 UTC time: " + text);
  };
  lobby.createdMs = time(wire::kCreated);
  lobby.lastUpdatedMs = time(wire::kLastUpdated);
  for (const Json& player : json.at(wire::kPlayers))
    lobby.players.push_back(player.at(wire::kId).get<std::string>());
  for (const auto& [key, entry] : json.at(wire::kData).items()) {
    const std::string where = std::string(wire::kData) + "." + key;
    LobbyDataEntry out;
    out.value = entry.at(wire::kValue).get<std::string>();
    out.visibility = accepted(wire::parseVisibility(entry.value(wire::kVisibility, std::string(wire::name(wire::Visibility::Public)))),
                              where + "." + wire::kVisibility);
    out.index = accepted(wire::parseIndex(entry.value(wire::kIndex, wire::kNoIndex)),
                         where + "." + wire::kIndex);
    lobby.data[key] = std::move(out);
  }
  return lobby;
}

LobbyQueryPage pageFromJson(const Json& json) {
  LobbyQueryPage page;
  for (const Json& lobby : json.at(wire::kResults)) page.results.push_back(lobbyFromJson(lobby));
  const Json& token = json.at(wire::kContinuationToken);
  if (token.is_string()) page.continuationToken = token.get<std::string>();
  return page;
}

RelayAllocation allocationFromJson(const Json& json) {
  RelayAllocation allocation;
  allocation.allocationId = json.at("allocationId").get<std::string>();
  allocation.relayHost = json.at("relay").at("host").get<std::string>();
  allocation.relayPort = json.at("relay").at("port").get<std::uint16_t>();
  allocation.key = base64Decode(json.at("key").get<std::string>());
  allocation.hostAllocationId = json.value("hostAllocationId", "");
  return allocation;
}

}  // namespace openride::services
