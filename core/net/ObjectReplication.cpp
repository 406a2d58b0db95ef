/*
 * Converts between an object's variables and entries addressed by component index and variable
 * index. Reading out walks every component and filters by read permission. Applying resolves each
 * entry's two indices, checks the writer, decodes into the variable, then encodes what the
 * variable holds for the caller to pass on.
 */
#include "core/net/ObjectReplication.h"

#include "core/log/Log.h"
#include "core/net/NetComponent.h"
#include "core/net/NetObject.h"
#include "core/net/Replicated.h"

namespace openride::net {

namespace {
/// `sizeHint`: the bytes the value is likely to take, so its buffer is allocated once.
ValueEntry entryOf(std::uint32_t component, const ReplicatedBase& v, std::size_t sizeHint = 0) {
  ByteWriter w;
  w.reserve(sizeHint);
  v.writeValue(w);
  return {component, v.index(), w.take()};
}
}  // namespace

std::vector<ValueEntry> ObjectReplication::currentValues(NetObject& object, std::uint64_t reader) {
  std::vector<ValueEntry> out;
  const auto& components = object.netComponents();
  for (std::uint32_t ci = 0; ci < components.size(); ++ci) {
    NetComponent* c = components[ci].get();
    // An empty slot is skipped but still counted, so the components after it keep the index their
    // entries use.
    if (!c) continue;
    for (ReplicatedBase* v : c->variables()) {
      if (v->readPermission() == NetPermission::Owner && reader != object.ownerClientId()) continue;
      out.push_back(entryOf(ci, *v));
    }
  }
  return out;
}

Result<std::vector<ValueEntry>> ObjectReplication::apply(NetObject& object, const std::vector<ValueEntry>& values,
                                                         std::uint64_t sender, bool checkWriter, bool notify) {
  std::vector<ValueEntry> accepted;
  accepted.reserve(values.size());
  const auto& components = object.netComponents();
  for (const ValueEntry& e : values) {
    // Checked before indexing, because the index comes from the entry: with 3 components, 0 to 2
    // pass and 3 fails. Returning here also drops the accepted list.
    if (e.component >= components.size()) {
      return Error{"net", "value for component " + std::to_string(e.component) + " of object " +
                              std::to_string(object.objectId()) + ", which has " + std::to_string(components.size())};
    }
    NetComponent* c = components[e.component].get();
    if (!c) continue;  // removed from this copy (owner-only parts)
    if (e.variable >= c->variables().size()) {
      return Error{"net", "value for variable " + std::to_string(e.variable) + " of " + c->typeName() +
                              ", which has " + std::to_string(c->variables().size())};
    }
    ReplicatedBase* v = c->variables()[e.variable];
    if (checkWriter && v->writePermission() == NetPermission::Owner && sender != object.ownerClientId()) {
      log::warn("refused a write to variable ", e.variable, " of ", c->typeName(), " on object ", object.objectId(),
                " from client ", sender, ": it does not own the object");
      // A refused write skips only this entry, its bytes unread; malformed entries end the whole
      // call instead.
      continue;
    }
    ByteReader reader(e.bytes);
    // Bytes left over after the value fail too. A value equal by its type's rule succeeds without
    // being stored, so the entry made below carries the value already held, not the one that came.
    if (!v->readValue(reader, notify)) {
      return Error{"net", "a bad value for variable " + std::to_string(e.variable) + " of " + c->typeName() +
                              (*reader.failure() ? std::string(": ") + reader.failure() : std::string())};
    }
    // What this copy now holds, as it would send it: the same size as what came, almost always.
    accepted.push_back(entryOf(e.component, *v, e.bytes.size()));
  }
  return accepted;
}

}  // namespace openride::net
