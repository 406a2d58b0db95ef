#include "game/bike/BikeHooks.h"

#include "core/log/Log.h"
#include "core/scene/Component.h"
#include "core/scene/Engine.h"
#include "core/scene/Transform.h"
#include "core/render/Camera.h"

#include "game/bike/RiderLean.h"
#include "game/cameras/MotoCamera.h"

namespace openride::bike {

void pointFollowCameraAt(Transform& target) {
  // The main camera's follow camera; a scene whose main camera has none may
  // still carry one elsewhere.
  cameras::MotoCamera* follow = nullptr;
  if (render::Camera* main = render::Camera::main()) follow = main->object().component<cameras::MotoCamera>();
  if (!follow && Engine::hasCurrent()) follow = Engine::current().findFirst<cameras::MotoCamera>();
  if (follow) follow->target = Ref<Transform>(&target);
}

void handRiderLean(Component& riderIK, float forwardLean, float sidewaysLean, bool onWheelie) {
  // The IK publishes them as replicated values, so every copy leans its rider.
  if (auto* lean = dynamic_cast<RiderLean*>(&riderIK)) lean->takeRiderLean(forwardLean, sidewaysLean, onWheelie);
}

void appendToConsole(Component& console, const std::string& line) {
  const Operation* op = console.operation("MessageAppend");
  if (!op) return;
  if (auto* withText = op->as<std::string>()) (*withText)(line);
  else if (auto* withRef = op->as<const std::string&>()) (*withRef)(line);
  else log::warn("chat console's MessageAppend takes no text");
}

}  // namespace openride::bike
