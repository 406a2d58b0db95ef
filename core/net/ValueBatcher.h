#pragma once
// Gathers a network tick's changed values into one ValueBatch message per
// receiver and channel, so a receiver gets every value meant for it in one
// message (and ENet packs a tick into as few datagrams as the MTU allows),
// however many objects changed. Each object's entries are encoded once into
// a block; a receiver's message is its header and the blocks it may see,
// copied into one buffer that, like every other, is kept from tick to tick.
//
// A block is a Values message body (object id, values), so the batch is what
// MessageCodec decodes as a ValueBatchMessage.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/net/ByteWriter.h"
#include "core/net/NetMessage.h"
#include "core/net/Transport.h"

namespace openride::net {

class NetObject;
class ReplicatedBase;

class ValueBatcher {
 public:
  /// A reader that sees every block (the host, when a client sends to it).
  static constexpr std::uint64_t kAnyReader = ~std::uint64_t{0} - 1;
  /// `except` for blocks every reader gets.
  static constexpr std::uint64_t kNobody = ~std::uint64_t{0};

  /// Adds the variables of `object` changed since the last tick and clears
  /// their marks; owner-only variables go in a block for the owner alone.
  void addChanged(NetObject& object);
  /// Adds entries accepted from `sender` (already applied here) for every other reader.
  void addRelayed(NetObject& object, Channel channel, const std::vector<ValueEntry>& entries, std::uint64_t sender);

  bool empty(Channel channel) const { return lanes_[index(channel)].blocks.empty(); }
  /// The encoded batch for `reader` on `channel`; empty when nothing is for it.
  /// Valid until the next call.
  const std::vector<std::uint8_t>& batchFor(Channel channel, std::uint64_t reader);
  /// Forgets the tick's blocks, keeping the buffers.
  void clear();

 private:
  struct Block {
    std::size_t begin = 0;
    std::size_t end = 0;
    std::uint64_t onlyFor = kAnyReader;  // kAnyReader: everyone may read it
    std::uint64_t except = kNobody;      // the sender of relayed values
  };
  struct Lane {
    ByteWriter bytes;
    std::vector<Block> blocks;
  };
  /// One object's entries of one visibility, gathered before the block is written.
  struct Pending {
    ByteWriter entries;
    std::uint32_t count = 0;
  };

  static int index(Channel channel) { return channel == Channel::Reliable ? 0 : 1; }
  void addEntry(Pending& pending, std::uint32_t component, const ReplicatedBase& variable);
  void addEntry(Pending& pending, const ValueEntry& entry);
  /// Writes `pending` as a block of `objectId` and empties it.
  void flushBlock(Channel channel, std::uint64_t objectId, Pending& pending, std::uint64_t onlyFor,
                  std::uint64_t except);
  static bool visibleTo(const Block& block, std::uint64_t reader);

  Lane lanes_[2];
  Pending everyone_[2];
  Pending ownerOnly_[2];
  ByteWriter value_;
  ByteWriter message_;
  std::vector<std::uint8_t> out_;
};

}  // namespace openride::net
