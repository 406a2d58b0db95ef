#pragma once
// Social-media panels that open their page once and then stay closed for
// good: the used panels' ids (panel i has id i + 1) are kept in the preferences.
#include <set>
#include <string>
#include <vector>

#include "core/scene/Component.h"
#include "core/scene/SceneObject.h"

namespace openride::ui {

struct InstagramPainel {
  Ref<SceneObject> painel;
  std::string url;
  template <class F>
  void describe(F& f) {
    f("painel", painel);
    f("url", url);
  }
};

class GerenciadorPainel : public Component {
 public:
  OPENRIDE_COMPONENT(GerenciadorPainel)

  std::vector<InstagramPainel> instaPaineis;
  std::string chaveIDsFechados = "IDs_Fechados";
  std::set<int> idsFechados;

  template <class F>
  void describe(F& f) {
    f("instaPaineis", instaPaineis);
    f("chaveIDsFechados", chaveIDsFechados);
  }

  void onCreate() override { defineOperation("DefinirID", &GerenciadorPainel::DefinirID); }
  void onStart() override;
  void onUpdate() override { hideClosed(); }
  void DefinirID(int novoID);

 private:
  void hideClosed();
};

}  // namespace openride::ui
