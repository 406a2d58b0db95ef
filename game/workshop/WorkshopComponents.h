#pragma once
// Puts the workshop's components (the spot, the bike's controller, pieces and
// categories, the menu and its entries, the slot and colour controls) in the
// registry, so scene files and templates can name them.

namespace openride::workshop {

void registerWorkshopComponents();

}  // namespace openride::workshop
