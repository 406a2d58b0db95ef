#include "core/net/MessageCodec.h"

#include <cmath>

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"

namespace openride::net {

namespace {

void writeValues(ByteWriter& out, const std::vector<ValueEntry>& values) {
  out.writeVarUInt(values.size());
  for (const ValueEntry& e : values) {
    out.writeVarUInt(e.component);
    out.writeVarUInt(e.variable);
    out.writeSizedBytes(e.bytes.data(), e.bytes.size());
  }
}

bool readValues(ByteReader& in, std::vector<ValueEntry>& values, std::string& error) {
  const std::uint64_t count = in.readVarUInt();
  if (!in.ok()) return false;
  // Each entry takes at least three bytes, so a count beyond that is a lie
  // told to make us allocate.
  if (count > MessageLimits::kMaxValueEntries || count * 3 > in.remaining()) {
    error = "too many value entries (" + std::to_string(count) + ")";
    return false;
  }
  values.resize(static_cast<std::size_t>(count));
  for (ValueEntry& e : values) {
    e.component = in.readVarU32();
    e.variable = in.readVarU32();
    e.bytes = in.readSizedBytes(MessageLimits::kMaxValueBytes);
    if (!in.ok()) return false;
  }
  return true;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

DecodeResult refuse(std::string why) {
  DecodeResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

std::vector<std::uint8_t> MessageCodec::encode(const NetMessage& m) {
  ByteWriter out;
  out.writeU8(kProtocolVersion);
  out.writeU8(static_cast<std::uint8_t>(m.kind));
  switch (m.kind) {
    case MessageKind::Welcome:
      out.writeVarUInt(m.clientId);
      break;
    case MessageKind::Spawn:
      out.writeVarUInt(m.objectId);
      out.writeString(m.templateName);
      out.writeVarUInt(m.ownerClientId);
      out.writeU8(static_cast<std::uint8_t>((m.playerObject ? 1 : 0) | (m.destroyWithScene ? 2 : 0)));
      out.writeVec3(m.position);
      out.writeQuat(m.rotation);
      writeValues(out, m.values);
      break;
    case MessageKind::Despawn:
      out.writeVarUInt(m.objectId);
      break;
    case MessageKind::Values:
      out.writeVarUInt(m.objectId);
      writeValues(out, m.values);
      break;
    case MessageKind::Request:
      out.writeVarUInt(m.objectId);
      out.writeVarUInt(m.component);
      out.writeU32(m.requestId);
      out.writeSizedBytes(m.parameters.data(), m.parameters.size());
      break;
    case MessageKind::Ownership:
      out.writeVarUInt(m.objectId);
      out.writeVarUInt(m.ownerClientId);
      break;
  }
  return out.take();
}

DecodeResult MessageCodec::decode(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return refuse("message of " + std::to_string(size) + " bytes is too short");
  if (size > MessageLimits::kMaxMessageBytes) return refuse("message of " + std::to_string(size) + " bytes is too long");
  if (data[0] != kProtocolVersion) {
    return refuse("protocol version " + std::to_string(data[0]) + ", expected " + std::to_string(kProtocolVersion));
  }
  ByteReader in(data + 2, size - 2);
  DecodeResult r;
  NetMessage& m = r.message;
  m.kind = static_cast<MessageKind>(data[1]);
  switch (m.kind) {
    case MessageKind::Welcome:
      m.clientId = in.readVarUInt();
      break;
    case MessageKind::Spawn: {
      m.objectId = in.readVarUInt();
      m.templateName = in.readString(MessageLimits::kMaxTemplateName);
      m.ownerClientId = in.readVarUInt();
      const std::uint8_t flags = in.readU8();
      if (flags > 3) return refuse("spawn flags " + std::to_string(flags) + " are unknown");
      m.playerObject = flags & 1;
      m.destroyWithScene = flags & 2;
      m.position = in.readVec3();
      m.rotation = in.readQuat();
      if (in.ok() && (!finite(m.position) || !finite(m.rotation))) return refuse("spawn pose is not finite");
      if (in.ok() && m.templateName.empty()) return refuse("spawn names no template");
      if (in.ok() && !readValues(in, m.values, r.error) && !r.error.empty()) return r;
      break;
    }
    case MessageKind::Despawn:
      m.objectId = in.readVarUInt();
      break;
    case MessageKind::Values:
      m.objectId = in.readVarUInt();
      if (in.ok() && !readValues(in, m.values, r.error) && !r.error.empty()) return r;
      break;
    case MessageKind::Request:
      m.objectId = in.readVarUInt();
      m.component = in.readVarU32();
      m.requestId = in.readU32();
      m.parameters = in.readSizedBytes(MessageLimits::kMaxRequestParameters);
      break;
    case MessageKind::Ownership:
      m.objectId = in.readVarUInt();
      m.ownerClientId = in.readVarUInt();
      break;
    default:
      return refuse("unknown message kind " + std::to_string(data[1]));
  }
  if (!in.ok()) return refuse("message of kind " + std::to_string(data[1]) + " is truncated or has a bad field");
  if (!in.atEnd()) return refuse(std::to_string(in.remaining()) + " bytes trail a message of kind " + std::to_string(data[1]));
  r.ok = true;
  return r;
}

}  // namespace openride::net
