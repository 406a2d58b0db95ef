#include "platform/httplib/ServicesJson.h"

#include <optional>
#include <utility>

#include "core/services/IsoTime.h"

namespace openride::services {
namespace {

using Json = nlohmann::json;

namespace wire = lobbywire;

// Each character adds 6 bits, and a byte is taken from the top whenever 8 or more are waiting. For
// "TWFu", T is 19 and W is 22, so the buffer is 19*64+22 = 1238 with 12 bits; shifting right by 4
// gives 77, the letter M, and 4 bits stay for the next byte. Reading stops at the first '=', and
// bits left over at the end are dropped. A character outside the alphabet, line breaks included,
// fails the whole text.
std::optional<std::vector<std::uint8_t>> base64Decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<std::uint8_t> out;
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '=') break;
    const auto at = alphabet.find(c);
    if (at == std::string::npos) return std::nullopt;
    // Bytes already taken are never cleared: they shift out of the unsigned buffer, and the 0xff
    // mask below hides them until then.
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
  // Starts as an object so that a lobby without data sends {} and not null.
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
  // An unset count or skip is left out of the request, while one set to 0 is still sent.
  if (options.count) out[wire::kCount] = *options.count;
  if (options.skip) out[wire::kSkip] = *options.skip;
  // Made an array up front, so no filters gives [] and not null; the order list below does the
  // same.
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

const Json& ReplyReader::member(const Json& object, const std::string& key, const std::string& where) {
  // Static because a reference to it is returned. Being null, it also makes further reads inside
  // an absent object fail quietly into empty values.
  static const Json kAbsent;
  if (!object.is_object()) {
    fail(where.empty() ? "the reply" : where, "expects an object");
    return kAbsent;
  }
  auto it = object.find(key);
  if (it == object.end()) {
    fail(where + key, "is missing");
    return kAbsent;
  }
  return *it;
}

std::string ReplyReader::text(const Json& object, const std::string& key, const std::string& where) {
  const Json& v = member(object, key, where);
  if (v.is_string()) return v.get<std::string>();
  // Null adds no fault here: it is either the absent value member() has already reported, or a
  // null in the reply, which reads as an empty text.
  if (!v.is_null()) fail(where + key, "expects a text, got " + v.dump());
  return {};
}

std::string ReplyReader::text(const Json& object, const std::string& key, const std::string& fallback,
                              const std::string& where) {
  // Only an absent key takes the fallback; a key holding null gives an empty text. A value that is
  // no object goes on to member(), which records the fault.
  if (object.is_object() && !object.contains(key)) return fallback;
  return text(object, key, where);
}

std::int64_t ReplyReader::whole(const Json& object, const std::string& key, std::int64_t min, std::int64_t max,
                                const std::string& where) {
  const Json& v = member(object, key, where);
  // A number written with a fraction, even 3.0, is not an integer to the JSON library and is
  // refused.
  if (v.is_number_integer()) {
    const std::int64_t n = v.get<std::int64_t>();
    if (n >= min && n <= max) return n;
  }
  // Skips building a message that fail() would drop anyway. Unlike text(), a null in the reply is
  // a fault here.
  if (ok()) {
    fail(where + key, "expects a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                          ", got " + v.dump());
  }
  // The 0 may lie outside min to max, so it means nothing until finish() has been asked.
  return 0;
}

bool ReplyReader::flag(const Json& object, const std::string& key, const std::string& where) {
  const Json& v = member(object, key, where);
  if (v.is_boolean()) return v.get<bool>();
  if (ok()) fail(where + key, "expects true or false, got " + v.dump());
  return false;
}

const Json& ReplyReader::list(const Json& object, const std::string& key, const std::string& where) {
  // Lets callers loop over the result without checking it first.
  static const Json kEmpty = Json::array();
  const Json& v = member(object, key, where);
  if (v.is_array()) return v;
  if (ok()) fail(where + key, "expects a list, got " + v.dump());
  return kEmpty;
}

void ReplyReader::fail(const std::string& path, const std::string& what) {
  // The first fault is usually the cause of the rest: with "relay" absent, reading its port fails
  // too, but "relay is missing" is what gets reported.
  if (error_.empty()) error_ = path + " " + what;
}

Result<Lobby> lobbyFromJson(const Json& json) {
  ReplyReader read;
  Lobby lobby;
  lobby.id = read.text(json, wire::kId);
  lobby.name = read.text(json, wire::kName);
  lobby.maxPlayers = static_cast<int>(read.whole(json, wire::kMaxPlayers, 0, 1 << 20));
  lobby.isPrivate = read.flag(json, wire::kIsPrivate);
  lobby.hostId = read.text(json, wire::kHostId);
  auto time = [&](const char* key) -> std::int64_t {
    // A literal as third argument picks the overload where it is the fallback, not the path. An
    // absent or null time is therefore empty and becomes 0, while a text that does not parse is a
    // fault.
    const std::string text = read.text(json, key, "");
    if (text.empty()) return 0;
    if (auto ms = parseIsoTime(text)) return *ms;
    read.fail(key, "is not an ISO-8601 UTC time: " + text);
    return 0;
  };
  lobby.createdMs = time(wire::kCreated);
  lobby.lastUpdatedMs = time(wire::kLastUpdated);
  const Json& players = read.list(json, wire::kPlayers);
  for (std::size_t i = 0; i < players.size() && read.ok(); ++i) {
    const std::string where = std::string(wire::kPlayers) + "." + std::to_string(i) + ".";
    lobby.players.push_back(read.text(players[i], wire::kId, where));
  }
  const Json& data = read.member(json, wire::kData);
  // Catches a null that is present under the key, which member() accepts.
  if (read.ok() && !data.is_object()) read.fail(wire::kData, "expects an object");
  for (auto it = data.begin(); read.ok() && data.is_object() && it != data.end(); ++it) {
    const std::string where = std::string(wire::kData) + "." + it.key() + ".";
    LobbyDataEntry out;
    out.value = read.text(*it, wire::kValue, where);
    // An entry without a visibility counts as public, and one without an index as not indexed.
    const std::string publicName(wire::name(wire::Visibility::Public));
    Result<wire::Visibility> visibility = wire::parseVisibility(read.text(*it, wire::kVisibility, publicName, where));
    Result<std::string> index = wire::parseIndex(read.text(*it, wire::kIndex, wire::kNoIndex, where));
    // Checked before the parse results, which may come from the empty text of a failed read.
    if (!read.ok()) break;
    // The entry is stored only when both parsed; a fault here also ends the loop through its
    // read.ok() condition.
    if (!visibility) read.fail(where + wire::kVisibility + ":", visibility.message());
    else if (!index) read.fail(where + wire::kIndex + ":", index.message());
    else {
      out.visibility = visibility.value();
      out.index = index.value();
      lobby.data[it.key()] = std::move(out);
    }
  }
  return read.finish(std::move(lobby));
}

Result<LobbyQueryPage> pageFromJson(const Json& json) {
  ReplyReader read;
  LobbyQueryPage page;
  const Json& results = read.list(json, wire::kResults);
  for (const Json& lobby : results) {
    Result<Lobby> one = lobbyFromJson(lobby);
    // One bad lobby fails the whole page; none are skipped.
    if (!one) return one.error().at(wire::kResults);
    page.results.push_back(std::move(one.value()));
  }
  // The key has to be there, but it may hold null, which leaves the page's token untouched.
  const Json& token = read.member(json, wire::kContinuationToken);
  if (token.is_string()) page.continuationToken = token.get<std::string>();
  return read.finish(std::move(page));
}

Result<RelayAllocation> allocationFromJson(const Json& json) {
  ReplyReader read;
  RelayAllocation allocation;
  allocation.allocationId = read.text(json, "allocationId");
  const Json& relay = read.member(json, "relay");
  allocation.relayHost = read.text(relay, "host", "relay.");
  // The range makes the narrowing to 16 bits lossless.
  allocation.relayPort = static_cast<std::uint16_t>(read.whole(relay, "port", 1, 65535, "relay."));
  const std::string key = read.text(json, "key");
  if (read.ok()) {
    if (auto bytes = base64Decode(key)) allocation.key = std::move(*bytes);
    else read.fail("key", "is not base64");
  }
  // May be absent, which gives an empty text and no fault.
  allocation.hostAllocationId = read.text(json, "hostAllocationId", "");
  return read.finish(std::move(allocation));
}

Result<AdvertFill> advertFillFromJson(const Json& j) {
  ReplyReader read;
  AdvertFill fill;
  fill.filled = read.flag(j, "fill");
  // Without a fill the creative is not looked at, so the reply may omit it and the record keeps
  // its defaults.
  if (fill.filled && read.ok()) {
    const Json& c = read.member(j, "creative");
    if (read.ok()) {
      AdvertCreative& out = fill.creative;
      out.id = read.text(c, "id", "creative.");
      out.kind = read.text(c, "kind", "creative.");
      out.title = read.text(c, "title", "creative.");
      out.picturePath = read.text(c, "picture", "creative.");
      out.target = read.text(c, "target", "creative.");
      out.seconds = static_cast<int>(read.whole(c, "seconds", 0, 600, "creative."));
      // The 1 is made 64 bits wide before the shift, as a shift by 50 would overflow an int.
      out.valueMicros = read.whole(c, "valueMicros", 0, std::int64_t{1} << 50, "creative.");
    }
  }
  return read.finish(std::move(fill));
}

}  // namespace openride::services
