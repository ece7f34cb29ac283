/*
 * Creates the data folder before opening the base in it, then fills in the folders that depend on
 * what was resolved.
 */
#include "station/preparation.hpp"

#include "plateforme/dossiers.hpp"
#include "station/journal.hpp"

namespace poste {

Resultat<Preparation> preparer_poste() {
  auto donnees = plateforme::dossier_donnees();
  if (!donnees) return std::unexpected(donnees.error());
  if (auto r = plateforme::creer_dossier(*donnees); !r) return std::unexpected(r.error());

  Preparation p;
  p.dossier_donnees = *donnees;
  p.base = ouvrir_base(*donnees);
  if (const auto& incident = p.base->incident()) journal::erreur("base locale : {}", *incident);
  p.dossier_coffre = *donnees / NOM_DOSSIER_COFFRE;
  // An unresolved local folder leaves `dossier_local` empty and does not stop the start-up.
  if (auto local = plateforme::dossier_local()) p.dossier_local = *local;
  return p;
}

}  // namespace poste
