#include "game/workshop/Category.h"

#include "core/log/Log.h"
#include "game/workshop/ControleOficina.h"

namespace openride::workshop {

void Category::onStart() {
  handler_ = active.addChangeHandler([this](const std::int32_t& l, const std::int32_t& c) { OnChange(l, c); });
  OnChange(active.value(), active.value());
}

void Category::onDestroy() { active.removeChangeHandler(handler_); }

void Category::OnChange(std::int32_t, std::int32_t curr) {
  for (const Ref<ModPiece>& p : pieces)
    if (ModPiece* piece = p.get()) piece->object().setActive(false);
  // An index from the wire may name no piece; then none shows rather than a crash.
  if (curr < 0 || static_cast<std::size_t>(curr) >= pieces.size()) {
    log::warn(object().transform().path(), ": Category: piece ", curr, " of ", pieces.size(), " does not exist");
    return;
  }
  // A bike hidden for the workshop shows its new variant when it shows again.
  if (const auto* shop = componentInParents<ControleOficina>(); shop && shop->childrenHidden()) return;
  if (ModPiece* piece = pieces[static_cast<std::size_t>(curr)].get()) piece->object().setActive(true);
}

}  // namespace openride::workshop
