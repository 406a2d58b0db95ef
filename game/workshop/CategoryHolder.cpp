/*
 * Passes a category's pivot and orbit to the workshop camera, then hands the category to the menu.
 */
#include "game/workshop/CategoryHolder.h"

#include "core/render/FreeLookRig.h"
#include "core/scene/Engine.h"
#include "game/workshop/Category.h"
#include "game/workshop/ControleOficina.h"
#include "game/workshop/OficinaMenu.h"

namespace openride::workshop {

void CategoryHolder::onCreate() { defineOperation("GetPieces", &CategoryHolder::GetPieces); }

void CategoryHolder::GetPieces() {
  // The member named Category hides the class of that name here, hence the qualified type.
  workshop::Category* c = Category.get();
  if (!c) return;
  ControleOficina::frameCamera(c->pivoPosition.get(), c->height, c->radius);
  if (OficinaMenu* menu = Engine::current().findFirst<OficinaMenu>()) menu->GetPieces(c);
}

}  // namespace openride::workshop
