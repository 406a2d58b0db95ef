/*
 * Turns request bodies into checked lobby structures and lobbies back into JSON. Parsing stops at
 * the first bad field by raising a 400, so a caller that gets a Lobby or LobbyQuery back can use
 * it without checking it again. Query words become enum values and typed FieldValues here, which
 * is what the SQL builder relies on. A continuation token goes round in a circle:
 * continuationAfter packs the sort keys of a page's last lobby, and parseCursor unpacks them on
 * the next request and holds them against that request's order.
 */
#include "services/LobbyJson.h"

#include <utility>

#include "services/JsonFields.h"
#include "services/Secrets.h"
#include "core/services/IsoTime.h"

namespace openride::services {
namespace {

constexpr ErrorKind kLobby = ErrorKind::Lobby;

using lobbywire::Compare;
using lobbywire::Field;
namespace wire = lobbywire;

/// The wire's verdict on a word, or a 400 with its reason after `where`.
template <class T>
T orRefuse(Result<T> parsed, const std::string& where) {
  // badRequest does not return, so the value below is read only from a successful result.
  if (!parsed) badRequest(kLobby, where + parsed.error().message);
  return std::move(parsed.value());
}

Field parseField(const std::string& name) { return orRefuse(wire::parseField(name), ""); }

// Decides which alternative of FieldValue a field uses: string here, int64 for the rest. A new
// text field has to be added here as well as in sortKey.
bool isTextField(Field field) { return field == Field::Name; }
bool isTimeField(Field field) {
  return field == Field::Created || field == Field::LastUpdated;
}

// A filter value may be a JSON number or text ("-1"); times may also be ISO-8601 text.
FieldValue parseValue(Field field, const nlohmann::json& value, const std::string& where) {
  if (isTextField(field)) {
    if (!value.is_string()) badRequest(kLobby, where + ": expected a string");
    return value.get<std::string>();
  }
  // A fraction such as 1.5 is neither an integer nor a string, so it falls through to the refusal
  // at the end.
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    // ISO text is tried before plain digits; text that does not parse as a time still gets its
    // chance as a millisecond count.
    if (isTimeField(field))
      if (auto ms = parseIsoTime(text)) return *ms;
    // stoll stops at the first character it can't use, so the consumed length is compared with the
    // whole text: "12abc" consumes 2 of 5 and is refused, "-1" consumes 2 of 2 and passes. Empty
    // or out-of-range text makes stoll throw; the handler swallows that so the client gets the
    // same 400.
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

// Builds each field's wire name followed by + or - in sort order, so changing a field, a direction
// or the sequence changes the text and invalidates older tokens. The page size is not part of it,
// so a client may change count between pages.
std::string orderSignature(const LobbyQuery& query) {
  std::string out;
  for (const LobbyOrder& order : query.order)
    out += std::string(wire::name(order.field)) + (order.ascending ? "+" : "-");
  return out;
}

// Must give the same value the store sorts by for that field, because the listing query compares
// these keys with its columns to find where the next page starts.
FieldValue sortKey(const Lobby& lobby, Field field) {
  switch (field) {
    case Field::AvailableSlots: return std::int64_t{lobby.availableSlots()};
    case Field::MaxPlayers: return std::int64_t{lobby.maxPlayers};
    case Field::Name: return lobby.name;
    case Field::Created: return lobby.createdMs;
    case Field::LastUpdated: return lobby.lastUpdatedMs;
  }
  return std::int64_t{0};
}

LobbyCursor parseCursor(const std::string& token, const LobbyQuery& query) {
  const std::string bad = "continuationToken: not a token this query returned";
  auto raw = fromBase64(token);
  if (!raw) badRequest(kLobby, bad);
  // With exceptions switched off, malformed text yields a discarded value, which is not an object
  // and so fails the first check below.
  nlohmann::json cursor =
      nlohmann::json::parse(std::string(raw->begin(), raw->end()), nullptr, false);
  // The order of these checks matters: presence and type are established before a member is read.
  // The size check is what lets the listing query index the cursor's values by order entry without
  // going out of bounds.
  if (!cursor.is_object() || !cursor.contains("o") || !cursor["o"].is_string() ||
      cursor["o"] != orderSignature(query) || !cursor.contains("v") || !cursor["v"].is_array() ||
      cursor["v"].size() != query.order.size() || !cursor.contains("id") ||
      !cursor["id"].is_string())
    badRequest(kLobby, bad);
  LobbyCursor out;
  out.lastId = cursor["id"].get<std::string>();
  for (std::size_t i = 0; i < query.order.size(); ++i) {
    const nlohmann::json& v = cursor["v"][i];
    // Stricter than parseValue, which would also take digits in a string: continuationAfter writes
    // numbers for numeric fields, so anything else did not come from it.
    if (isTextField(query.order[i].field) ? !v.is_string() : !v.is_number_integer())
      badRequest(kLobby, bad);
    out.values.push_back(parseValue(query.order[i].field, v, "continuationToken"));
  }
  return out;
}

}  // namespace

Lobby parseCreateLobby(const nlohmann::json& body, const ServiceSettings& settings) {
  Lobby lobby;
  lobby.name = stringField(body, wire::kName, kLobby);
  if (lobby.name.empty()) badRequest(kLobby, "name: must not be empty");
  // Counts bytes, not characters: a name of 20 two-byte letters measures 40.
  if (lobby.name.size() > settings.maxNameBytes)
    badRequest(kLobby, "name: at most " + std::to_string(settings.maxNameBytes) + " bytes");
  // Checked separately because integerField would otherwise use its fallback of 0 for a missing
  // field, and 0 lies outside the accepted range that starts at 1.
  if (!optionalField(body, wire::kMaxPlayers, kLobby)) badRequest(kLobby, "maxPlayers: required");
  lobby.maxPlayers = static_cast<int>(
      integerField(body, wire::kMaxPlayers, kLobby, 0, 1, settings.maxPlayersLimit));
  lobby.isPrivate = boolField(body, wire::kIsPrivate, kLobby, false);
  if (const nlohmann::json* data = optionalField(body, wire::kData, kLobby)) {
    if (!data->is_object()) badRequest(kLobby, "data: expected an object of entries");
    if (data->size() > settings.maxDataEntries)
      badRequest(kLobby, "data: at most " + std::to_string(settings.maxDataEntries) + " entries");
    // An entry reaches the lobby only after its key, value, visibility and index have all passed;
    // visibility and index keep the defaults of LobbyDataEntry when absent.
    for (const auto& [key, entry] : data->items()) {
      if (key.empty() || key.size() > settings.maxDataKeyBytes)
        badRequest(kLobby, "data: keys must be 1 to " + std::to_string(settings.maxDataKeyBytes) +
                               " bytes");
      if (!entry.is_object()) badRequest(kLobby, "data." + key + ": expected an object");
      LobbyDataEntry out;
      const nlohmann::json* value = optionalField(entry, wire::kValue, kLobby);
      if (!value || !value->is_string())
        badRequest(kLobby, "data." + key + ".value: expected a string");
      out.value = value->get<std::string>();
      if (out.value.size() > settings.maxDataValueBytes)
        badRequest(kLobby, "data." + key + ".value: at most " +
                               std::to_string(settings.maxDataValueBytes) + " bytes");
      if (const nlohmann::json* visibility = optionalField(entry, wire::kVisibility, kLobby))
        out.visibility = orRefuse(
            wire::parseVisibility(visibility->is_string() ? visibility->get<std::string>() : ""),
            "data." + key + ".visibility: ");
      if (const nlohmann::json* index = optionalField(entry, wire::kIndex, kLobby))
        out.index = orRefuse(wire::parseIndex(index->is_string() ? index->get<std::string>() : ""),
                             "data." + key + ".index: ");
      lobby.data[key] = out;
    }
  }
  return lobby;
}

// Shared by responses and by encodeLobbyData, so these keys are also the storage format:
// decodeLobbyData looks up all three and throws if one is missing.
nlohmann::json dataEntryJson(const LobbyDataEntry& entry) {
  return {{wire::kValue, entry.value},
          {wire::kVisibility, wire::name(entry.visibility)},
          {wire::kIndex, entry.index}};
}

nlohmann::json lobbyToJson(const Lobby& lobby, const std::string& viewerId) {
  const bool isHost = viewerId == lobby.hostId;
  // The host counts as a member from the start, so member entries are visible to them whatever the
  // player list holds.
  bool isMember = isHost;
  nlohmann::json players = nlohmann::json::array();
  for (const std::string& id : lobby.players) {
    players.push_back({{wire::kId, id}});
    if (id == viewerId) isMember = true;
  }
  nlohmann::json data = nlohmann::json::object();
  // Hidden entries are left out entirely, so the viewer does not even learn their keys.
  for (const auto& [key, entry] : lobby.data)
    if (wire::visibleTo(entry.visibility, isMember, isHost)) data[key] = dataEntryJson(entry);
  return {{wire::kId, lobby.id},
          {wire::kName, lobby.name},
          {wire::kMaxPlayers, lobby.maxPlayers},
          {wire::kAvailableSlots, lobby.availableSlots()},
          {wire::kIsPrivate, lobby.isPrivate},
          {wire::kHostId, lobby.hostId},
          {wire::kCreated, formatIsoTime(lobby.createdMs)},
          {wire::kLastUpdated, formatIsoTime(lobby.lastUpdatedMs)},
          {wire::kPlayers, players},
          {wire::kData, data}};
}

LobbyQuery parseLobbyQuery(const nlohmann::json& body, const ServiceSettings& settings) {
  LobbyQuery query;
  // Absent means 10. The lower bound of 1 guarantees that a page with more rows behind it has a
  // last lobby to build a token from.
  query.count = static_cast<int>(integerField(body, wire::kCount, kLobby, 10, 1, settings.maxQueryCount));
  query.skip = static_cast<int>(integerField(body, wire::kSkip, kLobby, 0, 0, 1000000));
  query.sampleResults = boolField(body, wire::kSampleResults, kLobby, false);
  if (const nlohmann::json* filters = optionalField(body, wire::kFilters, kLobby)) {
    if (!filters->is_array()) badRequest(kLobby, "filters: expected an array");
    if (filters->size() > settings.maxQueryTerms)
      badRequest(kLobby, "filters: at most " + std::to_string(settings.maxQueryTerms));
    for (std::size_t i = 0; i < filters->size(); ++i) {
      const nlohmann::json& f = (*filters)[i];
      const std::string where = "filters[" + std::to_string(i) + "]";
      if (!f.is_object()) badRequest(kLobby, where + ": expected an object");
      // Eq is only a placeholder until the next statement. The field has to be known before the
      // value is read, since it decides whether text or a number is expected.
      LobbyFilter filter{parseField(stringField(f, wire::kField, kLobby)), Compare::Eq, {}};
      filter.op = orRefuse(wire::parseCompare(stringField(f, wire::kOp, kLobby)), where + ".op: ");
      const nlohmann::json* value = optionalField(f, wire::kValue, kLobby);
      if (!value) badRequest(kLobby, where + ".value: required");
      filter.value = parseValue(filter.field, *value, where + ".value");
      query.filters.push_back(filter);
    }
  }
  if (const nlohmann::json* order = optionalField(body, wire::kOrder, kLobby)) {
    if (!order->is_array()) badRequest(kLobby, "order: expected an array");
    if (order->size() > settings.maxQueryTerms)
      badRequest(kLobby, "order: at most " + std::to_string(settings.maxQueryTerms));
    for (const nlohmann::json& o : *order) {
      if (!o.is_object()) badRequest(kLobby, "order: expected objects of field and asc");
      // A term without a direction sorts ascending.
      query.order.push_back({parseField(stringField(o, wire::kField, kLobby)),
                             boolField(o, wire::kAscending, kLobby, true)});
    }
  }
  // Oldest first unless asked otherwise, so a plain listing is stable between pages.
  if (query.order.empty()) query.order.push_back({Field::Created, true});
  // Must follow the order parsing, default included: the token's signature and value count are
  // compared with query.order, so a plain listing's token matches only once Created ascending has
  // been filled in.
  if (const nlohmann::json* token = optionalField(body, wire::kContinuationToken, kLobby)) {
    if (!token->is_string()) badRequest(kLobby, "continuationToken: expected a string");
    // An empty token is treated like an absent one and starts at the first page.
    if (!token->get<std::string>().empty()) {
      // The token already marks where the page starts; skipping again would lose rows.
      query.after = parseCursor(token->get<std::string>(), query);
      query.skip = 0;
    }
  }
  return query;
}

// Writes what parseCursor reads: "o" the order signature, "v" one key per order entry, "id" the
// tie-breaker. Sorting by Created with a last lobby made at 5000 gives "v" as [5000], and the next
// page starts after that time, or at the same time but later in the store's sequence.
std::string continuationAfter(const Lobby& last, const LobbyQuery& query) {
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
