#pragma once
// What a physics component knows of its backend: the world it is registered
// with and the backend's record for it. Only the backend reads `record`.
namespace openride::physics {

class PhysicsWorld;

struct PhysicsLink {
  PhysicsWorld* world = nullptr;
  void* record = nullptr;
  bool registered() const { return world != nullptr; }
};

}  // namespace openride::physics
