#pragma once
// On the bike's child "Canvas CAMERA": the rider's two views. Camera 1 is the
// chase camera; camera 2 rides on the bike and tilts with the wheelie. While
// camera 2 is in use the backpack is hidden, so it does not fill the view.
// No switch while the rider is thrown off.
#include "core/render/Camera.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"
#include "game/bike/fisicaBIKES.h"
#include "game/rider/CairdaBAKES.h"

namespace openride::cameras {

class TrocarCamera : public Component {
 public:
  OPENRIDE_COMPONENT(TrocarCamera)

  /// The main camera, found at set-up.
  Ref<render::Camera> camera1;
  /// The camera carried by the bike.
  Ref<render::Camera> camera2;
  /// Pitch of camera 2 off a wheelie (degrees).
  float angle = 10;
  /// The local rider's bike.
  Ref<bike::fisicaBIKES> mt;
  /// Crash component of the bike; its `Mochila` lists the backpack objects.
  Ref<rider::CairdaBAKES> CairdaBAKES;
  /// Camera 1 in use.
  bool isCamera1Active = true;

  template <class F>
  void describe(F& f) {
    f("camera2", camera2);
    f("angle", angle);
    f("CairdaBAKES", CairdaBAKES);
    f("isCamera1Active", isCamera1Active);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  void SwitchCamera();
  /// Hides the backpack objects; TACAMERA2 shows them.
  void TACAMERA1();
  void TACAMERA2();

 private:
  void showBackpacks(bool shown);
};

}  // namespace openride::cameras
