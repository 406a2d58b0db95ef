#pragma once
// The "other games" panel: a downloaded list of links and one downloaded
// picture per slot. Addresses are relative to the "crossPromoUrl" setting
// unless they are whole web addresses.
#include <string>
#include <vector>

#include "core/gui/Image.h"
#include "core/scene/Component.h"
#include "core/time/Routine.h"

namespace openride::ui {

class recomendacaojogos : public Component {
 public:
  OPENRIDE_COMPONENT(recomendacaojogos)

  std::vector<Ref<gui::Image>> targetSprite;
  std::vector<std::string> ImagesURL;
  std::vector<std::string> LinksURL;
  std::string gameLinks;
  Ref<SceneObject> Loading;

  template <class F>
  void describe(F& f) {
    f("targetSprite", targetSprite);
    f("ImagesURL", ImagesURL);
    f("gameLinks", gameLinks);
    f("Loading", Loading);
  }

  void onCreate() override;
  void onStart() override;
  void Reload();
  void LoadAd(int id);

  /// The links of a list's text in order (comments and empty lines dropped), or
  /// why the text is not a list of links.
  static Result<std::vector<std::string>> parseLinks(const std::string& text);
  /// `address` against the promotion's base address (the "crossPromoUrl" setting).
  static std::string resolve(const std::string& address);

 private:
  Routine readLinks();
  Routine readPictures();
  void hideLoading();
};

}  // namespace openride::ui
