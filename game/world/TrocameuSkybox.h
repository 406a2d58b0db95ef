#pragma once
// Switches the scene's sky between morning, afternoon and night. The sky is
// checked at a fixed interval, and the hour of the check is the running time
// in seconds wrapped into a 24-"hour" day.
#include "core/render/Sky.h"
#include "core/scene/Component.h"
#include "core/scene/Handle.h"

namespace openride::world {

class TrocameuSkybox : public Component {
 public:
  OPENRIDE_COMPONENT(TrocameuSkybox)

  Ref<render::Sky> skyboxManha;
  Ref<render::Sky> skyboxTarde;
  Ref<render::Sky> skyboxNoite;
  /// Seconds between sky checks.
  float tempoTroca = 300;
  /// Seconds left until the next check.
  float tempoRestanteTroca = 300;

  template <class F>
  void describe(F& f) {
    f("skyboxManha", skyboxManha);
    f("skyboxTarde", skyboxTarde);
    f("skyboxNoite", skyboxNoite);
    f("tempoTroca", tempoTroca);
  }

  void onStart() override;
  void onUpdate() override;

  /// The sky for an hour in [0, 24]: morning from 6, afternoon from 12, night from 18 until 6.
  render::Sky* skyFor(double hour) const;
  /// The running time wrapped into [0, 24].
  static double hourOf(double seconds);

 private:
  static void use(render::Sky* sky);
};

}  // namespace openride::world
