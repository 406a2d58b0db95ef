/*
 * Keeps the colour in this peer's own material and the replicated colour of each slot in step. At
 * start a piece subscribes to colour changes and takes its own copy of each enabled slot's
 * material; the owner then publishes the authored colour, while the other peers paint the
 * published one. From there the `SetColor` methods touch the material alone, `ColorsUpdate` copies
 * material to replicated colour, and the change handlers copy the replicated colour back to the
 * material.
 */
#include "game/workshop/ModPiece.h"

#include <sstream>

#include "core/log/Log.h"

namespace openride::workshop {

namespace {
Color colorOf(const MaterialWithName& slot) { return slot.material ? slot.material->color() : Color::white(); }
}  // namespace

void ModPiece::onStart() {
  primaryHandler_ = primary.addChangeHandler([this](const Color& l, const Color& c) { OnChangedPrimary(l, c); });
  secondaryHandler_ = secondary.addChangeHandler([this](const Color& l, const Color& c) { OnChangedSecondary(l, c); });
  // Has to come before `takeMaterial`, which reaches the renderer through this handle.
  thisMr = component<render::MeshRenderer>();
  takeMaterial(PrimaryColor, "Primary", primary);
  takeMaterial(SecondaryColor, "Secondary", secondary);
  if (isOwner()) return;
  // A peer that joins after the paint was published, or a piece that starts
  // late, draws what is published rather than the authored colour.
  if (PrimaryColor.enabled && PrimaryColor.material) PrimaryColor.material->setColor(primary.value());
  if (SecondaryColor.enabled && SecondaryColor.material) SecondaryColor.material->setColor(secondary.value());
}

void ModPiece::takeMaterial(MaterialWithName& slot, const char* name, net::Replicated<Color>& published) {
  if (!slot.enabled) return;
  render::MeshRenderer* mr = thisMr.get();
  // With three materials in the list, indices 0 to 2 pass and 3 is refused.
  if (!mr || slot.index < 0 || static_cast<std::size_t>(slot.index) >= mr->materials().size()) {
    log::error(object().transform().path(), ": ModPiece: ", name, " slot's material index ", slot.index,
               " is not in the renderer's material list");
    // With the slot off, `ColorsUpdate` skips it and the piece entry no longer offers it in the
    // dropdown.
    slot.enabled = false;
    return;
  }
  // Its own copy, so painting this piece recolours no other bike built from the same template.
  slot.material = mr->ownMaterial(static_cast<std::size_t>(slot.index));
  slot.name = name;
  // Only the owner writes the replicated colour here; the other peers go on to draw the published
  // value instead of their authored one.
  if (isOwner()) published = slot.material->color();
}

void ModPiece::onDestroy() {
  primary.removeChangeHandler(primaryHandler_);
  secondary.removeChangeHandler(secondaryHandler_);
}

void ModPiece::SetColorPrimary(const Color& color) {
  if (!PrimaryColor.material) return;
  std::ostringstream text;
  text << PrimaryColor.material->name() << ' ' << PrimaryColor.material->color();
  log::debug("alterando a cor -> ", text.str());
  PrimaryColor.material->setColor(color);
}

void ModPiece::SetColorSecondary(const Color& color) {
  if (SecondaryColor.material) SecondaryColor.material->setColor(color);
}

void ModPiece::ColorsUpdate() {
  // Reads back what the material shows now, so the last preview is what goes out; a slot that was
  // not previewed just publishes its current colour again.
  if (PrimaryColor.enabled && PrimaryColor.material) primary = PrimaryColor.material->color();
  if (SecondaryColor.enabled && SecondaryColor.material) secondary = SecondaryColor.material->color();
}

void ModPiece::OnChangedPrimary(const Color&, const Color& curr) {
  if (PrimaryColor.material) PrimaryColor.material->setColor(curr);
}

void ModPiece::OnChangedSecondary(const Color&, const Color& curr) {
  if (SecondaryColor.material) SecondaryColor.material->setColor(curr);
}

Color ModPiece::primaryMaterialColor() const { return colorOf(PrimaryColor); }
Color ModPiece::secondaryMaterialColor() const { return colorOf(SecondaryColor); }

}  // namespace openride::workshop
