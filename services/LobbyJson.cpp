#include "services/LobbyJson.h"

#include "services/JsonFields.h"
#include "services/Secrets.h"
#include "services/TimeText.h"

namespace openride::services {
namespace {

constexpr ErrorKind kLobby = ErrorKind::Lobby;

struct FieldName {
  const char* name;
  LobbyField field;
};
const FieldName kFields[] = {{"availableSlots", LobbyField::AvailableSlots},
                             {"maxPlayers", LobbyField::MaxPlayers},
                             {"name", LobbyField::Name},
                             {"created", LobbyField::Created},
                             {"lastUpdated", LobbyField::LastUpdated}};

struct OpName {
  const char* name;
  CompareOp op;
};
const OpName kOps[] = {{"eq", CompareOp::Eq}, {"ne", CompareOp::Ne}, {"lt", CompareOp::Lt},
                       {"le", CompareOp::Le}, {"gt", CompareOp::Gt}, {"ge", CompareOp::Ge}};

const char* fieldName(LobbyField field) {
  for (const FieldName& f : kFields)
    if (f.field == field) return f.name;
  return "?";
}

LobbyField parseField(const std::string& name) {
  for (const FieldName& f : kFields)
    if (name == f.name) return f.field;
  badRequest(kLobby, "unknown lobby field \"" + name +
                         "\" (use availableSlots, maxPlayers, name, created or lastUpdated)");
}

bool isTextField(LobbyField field) { return field == LobbyField::Name; }
bool isTimeField(LobbyField field) {
  return field == LobbyField::Created || field == LobbyField::LastUpdated;
}

Visibility parseVisibility(const std::string& key, const std::string& name) {
  if (name == "public") return Visibility::Public;
  if (name == "member") return Visibility::Member;
  if (name == "private") return Visibility::Private;
  badRequest(kLobby, "data." + key + ".visibility: expected public, member or private");
}

const char* visibilityName(Visibility v) {
  return v == Visibility::Public ? "public" : v == Visibility::Member ? "member" : "private";
}

bool validIndex(const std::string& index) {
  if (index == "none") return true;
  return index.size() == 2 && (index[0] == 'S' || index[0] == 'N') && index[1] >= '1' &&
         index[1] <= '5';
}

// A filter value may be a JSON number or text ("-1"); times may also be ISO-8601 text.
FieldValue parseValue(LobbyField field, const nlohmann::json& value, const std::string& where) {
  if (isTextField(field)) {
    if (!value.is_string()) badRequest(kLobby, where + ": expected a string");
    return value.get<std::string>();
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    if (isTimeField(field))
      if (auto ms = parseIsoTime(text)) return *ms;
    std::size_t used = 0;
    try {
      long long number = std::stoll(text, &used);
      if (used == text.size()) return static_cast<std::int64_t>(number);
    } catch (const std::exception&) {
    }
  }
  badRequest(kLobby, where + std::string(": expected a whole number") +
                         (isTimeField(field) ? " of milliseconds or an ISO-8601 UTC time" : ""));
}

std::string orderSignature(const LobbyQuery& query) {
  std::string out;
  for (const LobbyOrder& order : query.order)
    out += std::string(fieldName(order.field)) + (order.ascending ? "+" : "-");
  return out;
}

FieldValue sortKey(const LobbyRecord& lobby, LobbyField field) {
  switch (field) {
    case LobbyField::AvailableSlots: return std::int64_t{lobby.availableSlots()};
    case LobbyField::MaxPlayers: return std::int64_t{lobby.maxPlayers};
    case LobbyField::Name: return lobby.name;
    case LobbyField::Created: return lobby.createdMs;
    case LobbyField::LastUpdated: return lobby.lastHeartbeatMs;
  }
  return std::int64_t{0};
}

LobbyCursor parseCursor(const std::string& token, const LobbyQuery& query) {
  const std::string bad = "continuationToken: not a token this query returned";
  auto raw = fromBase64(token);
  if (!raw) badRequest(kLobby, bad);
  nlohmann::json cursor =
      nlohmann::json::parse(std::string(raw->begin(), raw->end()), nullptr, false);
  if (!cursor.is_object() || !cursor.contains("o") || !cursor["o"].is_string() ||
      cursor["o"] != orderSignature(query) || !cursor.contains("v") || !cursor["v"].is_array() ||
      cursor["v"].size() != query.order.size() || !cursor.contains("id") ||
      !cursor["id"].is_string())
    badRequest(kLobby, bad);
  LobbyCursor out;
  out.lastId = cursor["id"].get<std::string>();
  for (std::size_t i = 0; i < query.order.size(); ++i) {
    const nlohmann::json& v = cursor["v"][i];
    if (isTextField(query.order[i].field) ? !v.is_string() : !v.is_number_integer())
      badRequest(kLobby, bad);
    out.values.push_back(parseValue(query.order[i].field, v, "continuationToken"));
  }
  return out;
}

}  // namespace

LobbyRecord parseCreateLobby(const nlohmann::json& body, const ServiceSettings& settings) {
  LobbyRecord lobby;
  lobby.name = stringField(body, "name", kLobby);
  if (lobby.name.empty()) badRequest(kLobby, "name: must not be empty");
  if (lobby.name.size() > settings.maxNameBytes)
    badRequest(kLobby, "name: at most " + std::to_string(settings.maxNameBytes) + " bytes");
  if (!optionalField(body, "maxPlayers", kLobby)) badRequest(kLobby, "maxPlayers: required");
  lobby.maxPlayers = static_cast<int>(
      integerField(body, "maxPlayers", kLobby, 0, 1, settings.maxPlayersLimit));
  lobby.isPrivate = boolField(body, "isPrivate", kLobby, false);
  if (const nlohmann::json* data = optionalField(body, "data", kLobby)) {
    if (!data->is_object()) badRequest(kLobby, "data: expected an object of entries");
    if (data->size() > settings.maxDataEntries)
      badRequest(kLobby, "data: at most " + std::to_string(settings.maxDataEntries) + " entries");
    for (const auto& [key, entry] : data->items()) {
      if (key.empty() || key.size() > settings.maxDataKeyBytes)
        badRequest(kLobby, "data: keys must be 1 to " + std::to_string(settings.maxDataKeyBytes) +
                               " bytes");
      if (!entry.is_object()) badRequest(kLobby, "data." + key + ": expected an object");
      DataEntry out;
      const nlohmann::json* value = optionalField(entry, "value", kLobby);
      if (!value || !value->is_string())
        badRequest(kLobby, "data." + key + ".value: expected a string");
      out.value = value->get<std::string>();
      if (out.value.size() > settings.maxDataValueBytes)
        badRequest(kLobby, "data." + key + ".value: at most " +
                               std::to_string(settings.maxDataValueBytes) + " bytes");
      if (const nlohmann::json* visibility = optionalField(entry, "visibility", kLobby))
        out.visibility = parseVisibility(key, visibility->is_string() ? visibility->get<std::string>() : "");
      if (const nlohmann::json* index = optionalField(entry, "index", kLobby)) {
        out.index = index->is_string() ? index->get<std::string>() : "";
        if (!validIndex(out.index))
          badRequest(kLobby, "data." + key + ".index: expected none, S1 to S5 or N1 to N5");
      }
      lobby.data[key] = out;
    }
  }
  return lobby;
}

nlohmann::json lobbyToJson(const LobbyRecord& lobby, const std::string& viewerId) {
  const bool isHost = viewerId == lobby.hostId;
  bool isMember = isHost;
  nlohmann::json players = nlohmann::json::array();
  for (const std::string& id : lobby.players) {
    players.push_back({{"id", id}});
    if (id == viewerId) isMember = true;
  }
  nlohmann::json data = nlohmann::json::object();
  for (const auto& [key, entry] : lobby.data) {
    if (entry.visibility == Visibility::Member && !isMember) continue;
    if (entry.visibility == Visibility::Private && !isHost) continue;
    data[key] = {{"value", entry.value}, {"visibility", visibilityName(entry.visibility)},
                 {"index", entry.index}};
  }
  return {{"id", lobby.id},
          {"name", lobby.name},
          {"maxPlayers", lobby.maxPlayers},
          {"availableSlots", lobby.availableSlots()},
          {"isPrivate", lobby.isPrivate},
          {"hostId", lobby.hostId},
          {"created", formatIsoTime(lobby.createdMs)},
          {"lastUpdated", formatIsoTime(lobby.lastHeartbeatMs)},
          {"players", players},
          {"data", data}};
}

LobbyQuery parseLobbyQuery(const nlohmann::json& body, const ServiceSettings& settings) {
  LobbyQuery query;
  query.count = static_cast<int>(integerField(body, "count", kLobby, 10, 1, settings.maxQueryCount));
  query.skip = static_cast<int>(integerField(body, "skip", kLobby, 0, 0, 1000000));
  query.sampleResults = boolField(body, "sampleResults", kLobby, false);
  if (const nlohmann::json* filters = optionalField(body, "filters", kLobby)) {
    if (!filters->is_array()) badRequest(kLobby, "filters: expected an array");
    if (filters->size() > settings.maxQueryTerms)
      badRequest(kLobby, "filters: at most " + std::to_string(settings.maxQueryTerms));
    for (std::size_t i = 0; i < filters->size(); ++i) {
      const nlohmann::json& f = (*filters)[i];
      const std::string where = "filters[" + std::to_string(i) + "]";
      if (!f.is_object()) badRequest(kLobby, where + ": expected an object");
      LobbyFilter filter{parseField(stringField(f, "field", kLobby)), CompareOp::Eq, {}};
      const std::string op = stringField(f, "op", kLobby);
      bool known = false;
      for (const OpName& o : kOps)
        if (op == o.name) filter.op = o.op, known = true;
      if (!known) badRequest(kLobby, where + ".op: expected eq, ne, lt, le, gt or ge");
      const nlohmann::json* value = optionalField(f, "value", kLobby);
      if (!value) badRequest(kLobby, where + ".value: required");
      filter.value = parseValue(filter.field, *value, where + ".value");
      query.filters.push_back(filter);
    }
  }
  if (const nlohmann::json* order = optionalField(body, "order", kLobby)) {
    if (!order->is_array()) badRequest(kLobby, "order: expected an array");
    if (order->size() > settings.maxQueryTerms)
      badRequest(kLobby, "order: at most " + std::to_string(settings.maxQueryTerms));
    for (const nlohmann::json& o : *order) {
      if (!o.is_object()) badRequest(kLobby, "order: expected objects of field and asc");
      query.order.push_back({parseField(stringField(o, "field", kLobby)),
                             boolField(o, "asc", kLobby, true)});
    }
  }
  // Oldest first unless asked otherwise, so a plain listing is stable between pages.
  if (query.order.empty()) query.order.push_back({LobbyField::Created, true});
  if (const nlohmann::json* token = optionalField(body, "continuationToken", kLobby)) {
    if (!token->is_string()) badRequest(kLobby, "continuationToken: expected a string");
    if (!token->get<std::string>().empty()) {
      // The token already marks where the page starts; skipping again would lose rows.
      query.after = parseCursor(token->get<std::string>(), query);
      query.skip = 0;
    }
  }
  return query;
}

std::string continuationAfter(const LobbyRecord& last, const LobbyQuery& query) {
  nlohmann::json values = nlohmann::json::array();
  for (const LobbyOrder& order : query.order) {
    FieldValue key = sortKey(last, order.field);
    if (const auto* n = std::get_if<std::int64_t>(&key)) values.push_back(*n);
    else values.push_back(std::get<std::string>(key));
  }
  const std::string text =
      nlohmann::json{{"o", orderSignature(query)}, {"v", values}, {"id", last.id}}.dump();
  return toBase64(Bytes(text.begin(), text.end()));
}

}  // namespace openride::services
