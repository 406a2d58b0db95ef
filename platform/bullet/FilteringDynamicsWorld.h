#pragma once
// Bullet's discrete world with one pass added between finding contacts and
// solving them: the backend reads every contact (for events and friction
// materials) and drops those it must not solve (triggers, ignored pairs).
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

namespace openride::bullet {

class ContactFilter {
 public:
  virtual ~ContactFilter() = default;
  virtual void filterContacts(btDispatcher& dispatcher) = 0;
};

class FilteringDynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  FilteringDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration, ContactFilter& filter)
      : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), filter_(filter) {}

  void performDiscreteCollisionDetection() override {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    filter_.filterContacts(*getDispatcher());
  }

 private:
  ContactFilter& filter_;
};

}  // namespace openride::bullet
