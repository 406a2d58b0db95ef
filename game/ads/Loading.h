#pragma once
// The start scene's one job: record the player's choice about personalised
// adverts under "npa", aim for 60 frames a second, and after a short delay
// load the first real scene (build index 1 of the scene list). The consent
// panel's three buttons call the click operations.
#include "core/scene/Component.h"

namespace openride::ads {

class Loading : public Component {
 public:
  OPENRIDE_COMPONENT(Loading)

  /// Seconds from start to the first scene load.
  float loadingDelay = 2.0f;

  /// Preference holding the consent: 0 personalised adverts accepted, 1 declined, -1 never asked.
  static constexpr const char* kConsentKey = "npa";
  /// Seconds after start at which an unanswered consent pauses the game.
  static constexpr float kConsentCheckDelay = 1.0f;
  static constexpr int kTargetFrameRate = 60;
  /// The setting that holds the privacy-policy address.
  static constexpr const char* kPrivacyPolicySetting = "privacyPolicyUrl";

  template <class F>
  void describe(F& f) {
    f("loadingDelay", loadingDelay);
  }

  void onCreate() override;
  void onStart() override;

  /// Loads the scene at build index 1 in the background.
  void StartGame();
  /// Pauses the game (time scale 0) while no consent choice is stored.
  void CheckForGDPR();
  void OnUserClickAccept();
  void OnUserClickCancel();
  void OnUserClickPrivacyPolicy();
};

}  // namespace openride::ads
