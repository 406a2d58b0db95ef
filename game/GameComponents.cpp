/*
 * Fills the component registry by calling the subsystems' register functions in turn, then adds
 * three networking types itself. The calls find their functions through the using directives
 * inside registerGameComponents or through an explicit namespace. A new subsystem therefore needs
 * its header and its call here, plus a directive if the call is unqualified and the function lives
 * in a namespace of its own.
 */
#include "game/GameComponents.h"

#include "core/anim/AnimComponents.h"
#include "core/audio/AudioComponents.h"
#include "core/gui/GuiComponents.h"
#include "core/nav/NavComponents.h"
#include "core/net/NetManager.h"
#include "core/net/NetObject.h"
#include "core/net/NetTransform.h"
#include "core/physics/PhysicsComponents.h"
#include "core/reflect/ComponentRegistry.h"
#include "core/render/RenderComponents.h"
#include "game/ads/AdsComponents.h"
#include "game/bike/BikeComponents.h"
#include "game/cameras/CameraComponents.h"
#include "game/controls/ControlsComponents.h"
#include "game/economy/EconomyComponents.h"
#include "game/rider/RiderComponents.h"
#include "game/multiplayer/MultiplayerComponents.h"
#include "game/ui/UiComponents.h"
#include "game/vehicle_fx/VehicleFxComponents.h"
#include "game/world/WorldComponents.h"
#include "game/workshop/WorkshopComponents.h"

namespace openride {

// Each subsystem's register function is called unqualified with the subsystem
// namespaces open, so the list holds whether a subsystem declares its function
// in openride or in its own namespace.
namespace ads {}
namespace anim {}
namespace audio {}
namespace bike {}
namespace cameras {}
namespace controls {}
namespace economy {}
namespace gui {}
namespace multiplayer {}
namespace nav {}
namespace net {}
namespace physics {}
namespace render {}
namespace vehicle_fx {}
namespace world {}

// A using directive compiles only for a namespace already declared, which the empty blocks above
// ensure whatever the headers contain. The same function declared both in openride and in an
// opened namespace would make its unqualified call ambiguous.
void registerGameComponents() {
  using namespace ads;
  using namespace anim;
  using namespace audio;
  using namespace bike;
  using namespace cameras;
  using namespace controls;
  using namespace economy;
  using namespace gui;
  using namespace net;
  using namespace physics;
  using namespace render;
  using namespace vehicle_fx;
  using namespace world;

  registerPhysicsComponents();
  anim::registerAnimComponents();
  registerBikeComponents();
  registerControlsComponents();
  registerCameraComponents();
  registerAdsComponents();
  registerEconomyComponents();
  // The rider, ui and workshop namespaces have no empty block above, so their qualified calls rely
  // on the headers to declare them.
  rider::registerRiderComponents();
  multiplayer::registerMultiplayerComponents();
  ui::registerUiComponents();
  registerVehicleFxComponents();
  registerWorldComponents();
  workshop::registerWorkshopComponents();
  render::registerRenderComponents();
  audio::registerAudioComponents();
  gui::registerGuiComponents();
  nav::registerNavComponents();
  // Networking has no register function in this list, so a further component type of its own must
  // be added here by name.
  registerComponent<NetManager>();
  registerComponent<NetObject>();
  registerComponent<NetTransform>();
}

}  // namespace openride
