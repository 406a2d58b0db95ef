#include "platform/httplib/ServicesJson.h"

#include <stdexcept>

namespace openride::services {
namespace {

using Json = nlohmann::json;

const char* visibilityName(DataVisibility v) {
  switch (v) {
    case DataVisibility::Public: return "public";
    case DataVisibility::Member: return "member";
    case DataVisibility::Private: return "private";
  }
  return "public";
}

DataVisibility visibilityFrom(const std::string& name) {
  if (name == "member") return DataVisibility::Member;
  if (name == "private") return DataVisibility::Private;
  return DataVisibility::Public;
}

const char* fieldName(LobbyQueryField field) {
  switch (field) {
    case LobbyQueryField::AvailableSlots: return "availableSlots";
    case LobbyQueryField::MaxPlayers: return "maxPlayers";
    case LobbyQueryField::Name: return "name";
    case LobbyQueryField::Created: return "created";
    case LobbyQueryField::LastUpdated: return "lastUpdated";
  }
  return "created";
}

const char* opName(LobbyQueryOp op) {
  switch (op) {
    case LobbyQueryOp::Eq: return "eq";
    case LobbyQueryOp::Ne: return "ne";
    case LobbyQueryOp::Lt: return "lt";
    case LobbyQueryOp::Le: return "le";
    case LobbyQueryOp::Gt: return "gt";
    case LobbyQueryOp::Ge: return "ge";
  }
  return "eq";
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
    data[key] = {{"value", entry.value}, {"visibility", visibilityName(entry.visibility)},
                 {"index", entry.index}};
  return {{"name", name}, {"maxPlayers", maxPlayers}, {"isPrivate", options.isPrivate}, {"data", data}};
}

Json queryJson(const LobbyQueryOptions& options) {
  Json out = {{"sampleResults", options.sampleResults}};
  if (options.count) out["count"] = *options.count;
  if (options.skip) out["skip"] = *options.skip;
  Json filters = Json::array();
  for (const LobbyQueryFilter& f : options.filters)
    filters.push_back({{"field", fieldName(f.field)}, {"op", opName(f.op)}, {"value", f.value}});
  Json order = Json::array();
  for (const LobbyQueryOrder& o : options.order)
    order.push_back({{"field", fieldName(o.field)}, {"asc", o.ascending}});
  out["filters"] = filters;
  out["order"] = order;
  if (!options.continuationToken.empty()) out["continuationToken"] = options.continuationToken;
  return out;
}

Lobby lobbyFromJson(const Json& json) {
  Lobby lobby;
  lobby.id = json.at("id").get<std::string>();
  lobby.name = json.at("name").get<std::string>();
  lobby.maxPlayers = json.at("maxPlayers").get<int>();
  lobby.availableSlots = json.at("availableSlots").get<int>();
  lobby.isPrivate = json.at("isPrivate").get<bool>();
  lobby.hostId = json.at("hostId").get<std::string>();
  lobby.created = json.value("created", "");
  lobby.lastUpdated = json.value("lastUpdated", "");
  for (const Json& player : json.at("players")) lobby.players.push_back({player.at("id").get<std::string>()});
  for (const auto& [key, entry] : json.at("data").items())
    lobby.data[key] = {entry.at("value").get<std::string>(),
                       visibilityFrom(entry.value("visibility", "public")),
                       entry.value("index", "none")};
  return lobby;
}

LobbyQueryPage pageFromJson(const Json& json) {
  LobbyQueryPage page;
  for (const Json& lobby : json.at("results")) page.results.push_back(lobbyFromJson(lobby));
  const Json& token = json.at("continuationToken");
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
