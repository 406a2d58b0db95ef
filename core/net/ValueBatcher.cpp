/*
 * Encodes variable values once into a byte lane per channel, then assembles a message per reader
 * by copying the blocks that reader may see. addChanged() and addRelayed() sort entries into the
 * shared staging buffers everyone_ and ownerOnly_, and flushBlock() moves them into a lane. Call
 * batchFor() for each reader after the adding is done, then clear(), or the same blocks go out
 * again with the next batch.
 */
#include "core/net/ValueBatcher.h"

#include "core/net/NetComponent.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"

namespace openride::net {

namespace {
// Resolves an entry's component and variable indexes with bounds checks; null when either is out
// of range or the component is gone.
const ReplicatedBase* variableOf(NetObject& object, const ValueEntry& e) {
  const auto& components = object.netComponents();
  NetComponent* c = e.component < components.size() ? components[e.component].get() : nullptr;
  return c && e.variable < c->variables().size() ? c->variables()[e.variable] : nullptr;
}
}  // namespace

void ValueBatcher::addEntry(Pending& pending, std::uint32_t component, const ReplicatedBase& variable) {
  // The value is encoded into scratch first because its byte length has to be written ahead of it.
  value_.clear();
  variable.writeValue(value_);
  pending.entries.writeVarUInt(component);
  pending.entries.writeVarUInt(variable.index());
  pending.entries.writeSizedBytes(value_.bytes().data(), value_.size());
  ++pending.count;
}

void ValueBatcher::addEntry(Pending& pending, const ValueEntry& e) {
  pending.entries.writeVarUInt(e.component);
  pending.entries.writeVarUInt(e.variable);
  pending.entries.writeSizedBytes(e.bytes.data(), e.bytes.size());
  ++pending.count;
}

void ValueBatcher::flushBlock(Channel channel, std::uint64_t objectId, Pending& pending, std::uint64_t onlyFor,
                              std::uint64_t except) {
  // Without entries no block is made, so an unchanged object adds nothing to the lane.
  if (pending.count == 0) return;
  Lane& lane = lanes_[index(channel)];
  Block block;
  // Blocks store offsets, not pointers, because the lane's buffer may move as later blocks are
  // appended.
  block.begin = lane.bytes.size();
  lane.bytes.writeVarUInt(objectId);
  lane.bytes.writeVarUInt(pending.count);
  lane.bytes.writeBytes(pending.entries.bytes().data(), pending.entries.size());
  block.end = lane.bytes.size();
  block.onlyFor = onlyFor;
  block.except = except;
  lane.blocks.push_back(block);
  // The staging buffer is shared by all objects; entries left here would be written under the next
  // object's id.
  pending.entries.clear();
  pending.count = 0;
}

void ValueBatcher::addChanged(NetObject& object) {
  const auto& components = object.netComponents();
  for (std::uint32_t ci = 0; ci < components.size(); ++ci) {
    NetComponent* c = components[ci].get();
    if (!c) continue;
    for (ReplicatedBase* v : c->variables()) {
      if (!v->dirty()) continue;
      // Once the mark is cleared, the lane holds the only record that this change is still to be
      // sent.
      v->clearDirty();
      const int lane = index(v->channel());
      addEntry(v->readPermission() == NetPermission::Owner ? ownerOnly_[lane] : everyone_[lane], ci, *v);
    }
  }
  for (Channel channel : {Channel::Reliable, Channel::Unreliable}) {
    const int lane = index(channel);
    flushBlock(channel, object.objectId(), everyone_[lane], kAnyReader, kNobody);
    flushBlock(channel, object.objectId(), ownerOnly_[lane], object.ownerClientId(), kNobody);
  }
}

void ValueBatcher::addRelayed(NetObject& object, Channel channel, const std::vector<ValueEntry>& entries,
                              std::uint64_t sender) {
  const int lane = index(channel);
  for (const ValueEntry& e : entries) {
    const ReplicatedBase* v = variableOf(object, e);
    const bool ownerOnly = v && v->readPermission() == NetPermission::Owner;
    addEntry(ownerOnly ? ownerOnly_[lane] : everyone_[lane], e);
  }
  flushBlock(channel, object.objectId(), everyone_[lane], kAnyReader, sender);
  // When the owner is the sender, onlyFor and except are equal: with client 5 as both, reader 5 is
  // stopped by except and reader 6 by onlyFor, so only kAnyReader sees the block.
  flushBlock(channel, object.objectId(), ownerOnly_[lane], object.ownerClientId(), sender);
}

bool ValueBatcher::visibleTo(const Block& block, std::uint64_t reader) {
  if (reader == kAnyReader) return true;
  // The exclusion is tested before onlyFor, so a sender does not get its own values back even from
  // a block open to everyone.
  if (reader == block.except) return false;
  return block.onlyFor == kAnyReader || block.onlyFor == reader;
}

const std::vector<std::uint8_t>& ValueBatcher::batchFor(Channel channel, std::uint64_t reader) {
  out_.clear();
  const Lane& lane = lanes_[index(channel)];
  std::size_t count = 0;
  // The block count precedes the blocks in the message, so visible blocks are counted before any
  // is copied. Both passes must use the same test, or the count would not match the content.
  for (const Block& b : lane.blocks) count += visibleTo(b, reader) ? 1 : 0;
  if (count == 0) return out_;
  message_.clear();
  message_.writeU8(kProtocolVersion);
  message_.writeU8(static_cast<std::uint8_t>(MessageKind::ValueBatch));
  message_.writeVarUInt(count);
  out_.assign(message_.bytes().begin(), message_.bytes().end());
  const std::uint8_t* bytes = lane.bytes.bytes().data();
  for (const Block& b : lane.blocks) {
    if (visibleTo(b, reader)) out_.insert(out_.end(), bytes + b.begin, bytes + b.end);
  }
  return out_;
}

void ValueBatcher::clear() {
  // Bytes and blocks are cleared together, since each block's offsets point into its lane's bytes.
  for (Lane& lane : lanes_) {
    lane.bytes.clear();
    lane.blocks.clear();
  }
}

}  // namespace openride::net
