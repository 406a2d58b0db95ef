/*
 * Restores the set of used panel ids at start, then hides those panels again on every update, so
 * one that is switched back on does not stay up.
 */
#include "game/ui/GerenciadorPainel.h"

#include <vector>

#include "core/prefs/Preferences.h"
#include "game/ui/ExternalLink.h"

namespace openride::ui {

using prefs::Preferences;

void GerenciadorPainel::onStart() {
  std::vector<int> stored = Preferences::getIntArray(chaveIDsFechados);
  idsFechados = std::set<int>(stored.begin(), stored.end());
  hideClosed();
}

void GerenciadorPainel::hideClosed() {
  for (std::size_t i = 0; i < instaPaineis.size(); ++i) {
    if (idsFechados.count(static_cast<int>(i) + 1) && instaPaineis[i].painel) instaPaineis[i].painel->setActive(false);
  }
}

void GerenciadorPainel::DefinirID(int novoID) {
  // Ids count from 1: with three panels 1 to 3 pass, and id 1 is element 0.
  if (novoID <= 0 || novoID > static_cast<int>(instaPaineis.size())) return;
  idsFechados.insert(novoID);
  // Coming from a set, the saved list holds no id twice.
  std::vector<int> all(idsFechados.begin(), idsFechados.end());
  Preferences::setIntArray(chaveIDsFechados, all);
  InstagramPainel& used = instaPaineis[static_cast<std::size_t>(novoID) - 1];
  if (!used.url.empty()) openExternally(used.url);
  if (used.painel) used.painel->setActive(false);
}

}  // namespace openride::ui
