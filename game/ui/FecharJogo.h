#pragma once
// Quits on the back key (Escape).
#include "core/scene/Component.h"

namespace openride::ui {

class FecharJogo : public Component {
 public:
  OPENRIDE_COMPONENT(FecharJogo)

  template <class F>
  void describe(F&) {}

  void onCreate() override { defineOperation("SairDoJogo", &FecharJogo::SairDoJogo); }
  void onUpdate() override;
  void SairDoJogo();
};

}  // namespace openride::ui
