/*
 * Turns messages into bytes and back. encode() writes the two header bytes and lets the message's
 * type pick a write() overload; decode() checks the header, picks a reader by the kind byte and
 * then judges the outcome in one place. The readers mirror the writers field by field, so a change
 * to one side needs the same change on the other and a new kProtocolVersion. A reader may return a
 * half-filled message after a failed read, and decode() discards it because the ByteReader
 * remembers the failure.
 */
#include "core/net/MessageCodec.h"


#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {

// The switch has no default, so a compiler can warn when a new kind lacks a name. A value outside
// the enum falls through to "unknown".
const char* kindName(MessageKind kind) {
  switch (kind) {
    case MessageKind::Welcome: return "welcome";
    case MessageKind::Spawn: return "spawn";
    case MessageKind::Despawn: return "despawn";
    case MessageKind::Values: return "values";
    case MessageKind::Request: return "request";
    case MessageKind::Ownership: return "ownership";
    case MessageKind::ValueBatch: return "value batch";
  }
  return "unknown";
}

namespace {

Error refusal(std::string why) { return Error{"net", std::move(why)}; }

// ---- Encoding, one writer per kind ---------------------------------------------

void writeValues(ByteWriter& out, const std::vector<ValueEntry>& values) {
  // Spawn, Values and each object in a batch share this block, which readValues() reads back.
  out.writeVarUInt(values.size());
  for (const ValueEntry& e : values) {
    out.writeVarUInt(e.component);
    out.writeVarUInt(e.variable);
    out.writeSizedBytes(e.bytes.data(), e.bytes.size());
  }
}

void write(ByteWriter& out, const WelcomeMessage& m) { out.writeVarUInt(m.clientId); }

void write(ByteWriter& out, const SpawnMessage& m) {
  out.writeVarUInt(m.objectId);
  out.writeString(m.templateName);
  out.writeVarUInt(m.ownerClientId);
  // Both flags share one byte: a player object that is destroyed with the scene is written as 3,
  // one that outlives it as 1.
  out.writeU8(static_cast<std::uint8_t>((m.playerObject ? 1 : 0) | (m.destroyWithScene ? 2 : 0)));
  out.writeVec3(m.position);
  out.writeQuat(m.rotation);
  writeValues(out, m.values);
}

void write(ByteWriter& out, const DespawnMessage& m) { out.writeVarUInt(m.objectId); }

void write(ByteWriter& out, const ValuesMessage& m) {
  out.writeVarUInt(m.objectId);
  writeValues(out, m.values);
}

void write(ByteWriter& out, const ValueBatchMessage& m) {
  out.writeVarUInt(m.objects.size());
  // Each object is written as a bare Values body, without a version or kind byte of its own.
  for (const ValuesMessage& o : m.objects) write(out, o);
}

void write(ByteWriter& out, const RequestMessage& m) {
  out.writeVarUInt(m.objectId);
  out.writeVarUInt(m.component);
  // The request id takes a fixed four bytes, unlike the varints around it, and readRequest()
  // relies on that.
  out.writeU32(m.requestId);
  out.writeSizedBytes(m.parameters.data(), m.parameters.size());
}

void write(ByteWriter& out, const OwnershipMessage& m) {
  out.writeVarUInt(m.objectId);
  out.writeVarUInt(m.ownerClientId);
}

// ---- Decoding, one reader per kind ----------------------------------------------
// A reader returns the message or a refusal with its own reason; a field that
// runs past the end only marks `in` as failed, and decode() words that one.

Result<Done> readValues(ByteReader& in, std::vector<ValueEntry>& values) {
  const std::uint64_t count = in.readVarUInt();
  // Done here does not mean success: the reader is already marked as failed, and decode() turns
  // that into the refusal.
  if (!in.ok()) return Done{};
  // Each entry takes at least three bytes, so a count beyond that is a lie
  // told to make us allocate.
  if (count > MessageLimits::kMaxValueEntries || count * 3 > in.remaining()) {
    return refusal("too many value entries (" + std::to_string(count) + ")");
  }
  values.resize(static_cast<std::size_t>(count));
  for (ValueEntry& e : values) {
    e.component = in.readVarU32();
    e.variable = in.readVarU32();
    e.bytes = in.readSizedBytes(MessageLimits::kMaxValueBytes);
    // The remaining entries stay at their defaults, which does no harm because decode() refuses
    // the whole message.
    if (!in.ok()) break;
  }
  return Done{};
}

Result<NetMessage> readWelcome(ByteReader& in) {
  WelcomeMessage m;
  m.clientId = in.readVarUInt();
  return NetMessage{m};
}

Result<NetMessage> readSpawn(ByteReader& in) {
  SpawnMessage m;
  m.objectId = in.readVarUInt();
  m.templateName = in.readString(MessageLimits::kMaxTemplateName);
  m.ownerClientId = in.readVarUInt();
  const std::uint8_t flags = in.readU8();
  // Only bits 1 and 2 have a meaning, so 0 to 3 are accepted and 4 or more is refused.
  if (flags > 3) return refusal("spawn flags " + std::to_string(flags) + " are unknown");
  m.playerObject = flags & 1;
  m.destroyWithScene = flags & 2;
  m.position = in.readVec3();
  m.rotation = in.readQuat();
  // The name is judged only if the reads succeeded; otherwise a truncated message would be
  // reported as one without a template.
  if (in.ok() && m.templateName.empty()) return refusal("spawn names no template");
  if (in.ok()) {
    if (auto values = readValues(in, m.values); !values) return values.error();
  }
  return NetMessage{std::move(m)};
}

Result<NetMessage> readDespawn(ByteReader& in) {
  DespawnMessage m;
  m.objectId = in.readVarUInt();
  return NetMessage{m};
}

Result<NetMessage> readValuesMessage(ByteReader& in) {
  ValuesMessage m;
  m.objectId = in.readVarUInt();
  if (in.ok()) {
    if (auto values = readValues(in, m.values); !values) return values.error();
  }
  return NetMessage{std::move(m)};
}

Result<NetMessage> readValueBatch(ByteReader& in) {
  const std::uint64_t count = in.readVarUInt();
  if (!in.ok()) return NetMessage{ValueBatchMessage{}};
  // An object takes at least two bytes: its id and its entry count.
  if (count > MessageLimits::kMaxValueEntries || count * 2 > in.remaining()) {
    return refusal("too many objects in a value batch (" + std::to_string(count) + ")");
  }
  ValueBatchMessage m;
  m.objects.resize(static_cast<std::size_t>(count));
  for (ValuesMessage& o : m.objects) {
    o.objectId = in.readVarUInt();
    if (!in.ok()) break;
    // The entry limit applies to each object by itself; the batch as a whole is bounded by
    // kMaxMessageBytes.
    if (auto values = readValues(in, o.values); !values) return values.error();
    if (!in.ok()) break;
  }
  return NetMessage{std::move(m)};
}

Result<NetMessage> readRequest(ByteReader& in) {
  RequestMessage m;
  m.objectId = in.readVarUInt();
  m.component = in.readVarU32();
  m.requestId = in.readU32();
  m.parameters = in.readSizedBytes(MessageLimits::kMaxRequestParameters);
  return NetMessage{std::move(m)};
}

Result<NetMessage> readOwnership(ByteReader& in) {
  OwnershipMessage m;
  m.objectId = in.readVarUInt();
  m.ownerClientId = in.readVarUInt();
  return NetMessage{m};
}

}  // namespace

std::vector<std::uint8_t> MessageCodec::encode(const NetMessage& message) {
  ByteWriter out;
  out.writeU8(kProtocolVersion);
  out.writeU8(static_cast<std::uint8_t>(kindOf(message)));
  // Every alternative of NetMessage needs a write() overload above, or this does not compile.
  std::visit([&](const auto& m) { write(out, m); }, message);
  return out.take();
}

Result<NetMessage> MessageCodec::decode(const std::uint8_t* data, std::size_t size) {
  // The version and kind bytes must be there before they are read. A message of exactly two bytes
  // passes here and fails later, when its reader finds no fields.
  if (size < 2) return refusal("message of " + std::to_string(size) + " bytes is too short");
  if (size > MessageLimits::kMaxMessageBytes) {
    return refusal("message of " + std::to_string(size) + " bytes is too long");
  }
  if (data[0] != kProtocolVersion) {
    return refusal("protocol version " + std::to_string(data[0]) + ", expected " + std::to_string(kProtocolVersion));
  }
  ByteReader in(data + 2, size - 2);
  const std::string kind = std::to_string(data[1]);
  // The result starts out as the refusal for an unknown kind, which the default branch returns
  // unchanged.
  Result<NetMessage> read = refusal("unknown message kind " + kind);
  switch (static_cast<MessageKind>(data[1])) {
    case MessageKind::Welcome: read = readWelcome(in); break;
    case MessageKind::Spawn: read = readSpawn(in); break;
    case MessageKind::Despawn: read = readDespawn(in); break;
    case MessageKind::Values: read = readValuesMessage(in); break;
    case MessageKind::Request: read = readRequest(in); break;
    case MessageKind::Ownership: read = readOwnership(in); break;
    case MessageKind::ValueBatch: read = readValueBatch(in); break;
    default: return read;
  }
  // The order gives the most exact reason: first the reader's own refusal, then a failed field,
  // with the reader's wording if it has one, and last any bytes left over. Leftover bytes mean
  // something only once every field has been read.
  if (!read) return read;
  if (!in.ok() && *in.failure()) return refusal("message of kind " + kind + " holds " + in.failure());
  if (!in.ok()) return refusal("message of kind " + kind + " is truncated or has a bad field");
  if (!in.atEnd()) return refusal(std::to_string(in.remaining()) + " bytes trail a message of kind " + kind);
  return read;
}

}  // namespace openride::net
