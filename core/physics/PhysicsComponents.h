#pragma once
namespace openride::physics {

/// Makes the physics component types known to scene files and templates.
void registerPhysicsComponents();

}  // namespace openride::physics
