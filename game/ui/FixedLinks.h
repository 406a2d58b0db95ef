/*
 * Two link components each hold an address as scene data and register one named operation that
 * opens it. A third component has no operation and acts once, at start.
 */
#pragma once
// Buttons that open one fixed link, and the object shown when a platform starts.
#include <string>

#include "core/scene/Component.h"

namespace openride::ui {

class outrojogos : public Component {
 public:
  OPENRIDE_COMPONENT(outrojogos)
  std::string link;
  template <class F>
  void describe(F& f) {
    f("link", link);
  }
  // The address is read when the operation runs, not when it is registered here.
  void onCreate() override { defineOperation("linkSend", &outrojogos::linkSend); }
  void linkSend();
};

class OpenLink : public Component {
 public:
  OPENRIDE_COMPONENT(OpenLink)
  std::string linkToOpen;
  template <class F>
  void describe(F& f) {
    f("linkToOpen", linkToOpen);
  }
  void onCreate() override { defineOperation("OpenTheLink", &OpenLink::OpenTheLink); }
  void OpenTheLink();
};

// Does no platform test of its own: onStart shows the object, if one is set.
class PlataformaDetector : public Component {
 public:
  OPENRIDE_COMPONENT(PlataformaDetector)
  Ref<SceneObject> objetoParaManipular;
  template <class F>
  void describe(F& f) {
    f("objetoParaManipular", objetoParaManipular);
  }
  void onStart() override;
};

}  // namespace openride::ui
