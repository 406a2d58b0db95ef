#pragma once
// A vehicle's siren: the owner switches it with a button (or K); every copy
// then sounds one of the candidate sounds, chosen on that copy, and swaps two
// red lamps every 0.4 s. Switching off stops every candidate and darkens both.
#include <random>
#include <vector>

#include "core/audio/AudioSource.h"
#include "core/net/NetComponent.h"
#include "core/net/Replicated.h"
#include "core/render/MeshRenderer.h"
#include "core/scene/Handle.h"

namespace openride::vehicle_fx {

class SirenSystem : public net::NetComponent {
 public:
  OPENRIDE_COMPONENT(SirenSystem)

  /// Mesh that carries the two lamp materials.
  Ref<render::MeshRenderer> sirenMesh;
  net::Replicated<bool> sirenActive{this, false};
  /// Indices of the two lamp materials among `sirenMesh`'s materials.
  int siren1Index = 0;
  int siren2Index = 1;
  /// Candidate siren sounds.
  std::vector<Ref<audio::AudioSource>> sirenSounds;

  /// Seconds since the last lamp swap.
  float time = 0;
  /// Which lamp the next swap lights: false lamp 1, true lamp 2.
  bool selectedSiren = false;

  /// Seconds between lamp swaps.
  static constexpr float kSwapSeconds = 0.4f;
  static constexpr Color kLampGlow{1, 0, 0, 1};

  template <class F>
  void describe(F& f) {
    f("sirenMesh", sirenMesh);
    f("sirenActive", sirenActive);
    f("siren1Index", siren1Index);
    f("siren2Index", siren2Index);
    f("sirenSounds", sirenSounds);
  }

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;

  /// The siren button: inverts `sirenActive`.
  void StartStopSiren();
  void OnSirenChange(bool last, bool curr);
  /// Both lamps off, `time` = 0.
  void ResetValues();

 private:
  void setLampLit(int index, bool lit) const;
  std::mt19937 random_{std::random_device{}()};
};

}  // namespace openride::vehicle_fx
