#pragma once
// Where the local player's bike is: the world's missions measure from it and
// the minimap follows it.
namespace openride {
class Transform;
}

namespace openride::world {

/// The local player's bike, or none while it does not exist.
Transform* localBike();

}  // namespace openride::world
