#pragma once
// A replicated variable: a value held by a NetComponent, written by whom its
// write permission allows (the owner, normally), sent to every peer at the
// next network tick, with change handlers that get the previous and the
// current value on every peer, the writer included. Setting a value equal by
// its type's rule is no change: nothing is sent and no handler runs.
//
//   class Siren : public NetComponent {
//     Replicated<bool> on{this, false};   // registered in declaration order
//   };
//   siren.on.addChangeHandler([](bool was, bool now) { ... });
//   siren.on = true;                      // refused and logged on a non-owner
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/net/ByteReader.h"
#include "core/net/ByteWriter.h"
#include "core/net/NetValueTypes.h"
#include "core/net/Transport.h"

namespace openride::net {

class NetComponent;

enum class NetPermission { Everyone, Owner };

class ReplicatedBase {
 public:
  ReplicatedBase(NetComponent* owner, NetPermission read, NetPermission write, Channel channel);
  virtual ~ReplicatedBase() = default;
  ReplicatedBase(const ReplicatedBase&) = delete;
  ReplicatedBase& operator=(const ReplicatedBase&) = delete;

  NetPermission readPermission() const { return read_; }
  NetPermission writePermission() const { return write_; }
  Channel channel() const { return channel_; }
  NetComponent& component() const { return *owner_; }
  /// Position among its component's variables: what the wire calls it.
  std::uint32_t index() const { return index_; }

  // Used by the NetManager.
  virtual void writeValue(ByteWriter& out) const = 0;
  /// Applies a value from the wire; false (value unchanged) when the bytes are bad.
  /// `notify` runs the change handlers when the value changed.
  virtual bool readValue(ByteReader& in, bool notify) = 0;
  bool dirty() const { return dirty_; }
  void clearDirty() { dirty_ = false; }
  void setIndex(std::uint32_t i) { index_ = i; }

 protected:
  /// Whether this peer may write now; logs the refusal when not.
  bool mayWrite() const;
  /// Logs a write refused because no receiver would accept the value.
  void refuseUnsendable(const char* why) const;
  void markDirty() { dirty_ = true; }

 private:
  NetComponent* owner_;
  NetPermission read_;
  NetPermission write_;
  Channel channel_;
  std::uint32_t index_ = 0;
  bool dirty_ = false;
};

template <class T>
class Replicated : public ReplicatedBase {
 public:
  using Traits = NetValueTraits<T>;
  using Handler = std::function<void(const T& previous, const T& current)>;

  explicit Replicated(NetComponent* owner, T initial = T{}, NetPermission read = NetPermission::Everyone,
                      NetPermission write = NetPermission::Owner, Channel channel = Channel::Reliable)
      : ReplicatedBase(owner, read, write, channel), value_(std::move(initial)) {}

  const T& value() const { return value_; }
  operator const T&() const { return value_; }

  /// False when this peer may not write it, or when every receiver would
  /// refuse the value (a number that is not finite), both logged; true
  /// otherwise, changed or not.
  bool set(const T& v) {
    if (!mayWrite()) return false;
    if (Traits::equal(value_, v)) return true;
    if (!receiversAccept(v)) return false;
    T previous = std::exchange(value_, v);
    markDirty();
    notify(previous);
    return true;
  }
  Replicated& operator=(const T& v) {
    set(v);
    return *this;
  }

  int addChangeHandler(Handler h) {
    handlers_.push_back({nextHandler_, std::move(h)});
    return nextHandler_++;
  }
  void removeChangeHandler(int id) {
    std::erase_if(handlers_, [id](const Entry& e) { return e.id == id; });
  }

  void writeValue(ByteWriter& out) const override { Traits::write(out, value_); }
  bool readValue(ByteReader& in, bool notifyHandlers) override {
    T incoming = value_;
    if (!Traits::read(in, incoming) || !in.atEnd()) return false;
    if (Traits::equal(value_, incoming)) return true;
    T previous = std::exchange(value_, std::move(incoming));
    if (notifyHandlers) notify(previous);
    return true;
  }

 private:
  /// Reads `v` back as a receiver would, so the writer and the wire keep one
  /// rule (and no value held here is ever NaN, which no equality rule handles).
  bool receiversAccept(const T& v) const {
    ByteWriter out;
    Traits::write(out, v);
    ByteReader in(out.bytes());
    T copy = v;
    if (Traits::read(in, copy) && in.atEnd()) return true;
    refuseUnsendable(*in.failure() ? in.failure() : "a value its type cannot carry");
    return false;
  }

  void notify(const T& previous) {
    auto handlers = handlers_;  // a handler may remove itself
    for (auto& e : handlers) e.fn(previous, value_);
  }

  struct Entry {
    int id;
    Handler fn;
  };
  T value_;
  std::vector<Entry> handlers_;
  int nextHandler_ = 1;
};

}  // namespace openride::net
