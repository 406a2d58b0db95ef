#pragma once
// Shows the live wallet's money and diamonds on text elements, every frame,
// so a purchase or an exchange shows at once wherever the scene puts them.
#include "core/gui/Text.h"
#include "core/scene/Component.h"

namespace openride::economy {

class WalletReadout : public Component {
 public:
  OPENRIDE_COMPONENT(WalletReadout)

  Ref<gui::Text> moneyText;
  Ref<gui::Text> diamondsText;

  template <class F>
  void describe(F& f) {
    f("moneyText", moneyText);
    f("diamondsText", diamondsText);
  }

  void onUpdate() override;
};

}  // namespace openride::economy
