/*
 * Turns station commands into spooler jobs or settings access, and answers in JSON. A print
 * command goes through document checks, settings, choice of printer, rendering and submission, and
 * stops at the first step that fails with that step's error. Receipts and drawer pulses go to the
 * main printer, while preparation tickets go where imprimante_de_zone sends them. Nothing is kept
 * between calls, so a saved change of printer or width applies from the next command.
 */
#include "impression/commandes.hpp"

#include <algorithm>

#include "impression/document.hpp"
#include "impression/imprimantes.hpp"
#include "impression/rendu.hpp"
#include "impression/spouleur.hpp"
#include "station/journal.hpp"

namespace poste {

// With main printer A and routes z1 to B and z2 to none, z1 gives B, while z2 and an unlisted z3
// give A. The result is empty only when the main printer is unset too.
std::optional<std::string> imprimante_de_zone(const ReglagesImpression& reglages, std::string_view zone_id) {
  auto route = std::ranges::find(reglages.routes_bons, zone_id, &RouteBon::zone_id);
  if (route != reglages.routes_bons.end() && route->imprimante) return route->imprimante;
  return reglages.imprimante;
}

Reponse impression_reglages_lire(Contexte& contexte, const Arguments&) {
  auto reglages = lire_reglages_impression(contexte.base);
  if (!reglages) return std::unexpected(reglages.error());
  return reglages_en_json(*reglages);
}

Reponse impression_reglages_enregistrer(Contexte& contexte, const Arguments& arguments) {
  const auto& reglages = arguments.converti<ReglagesImpression>("reglages");
  if (auto r = enregistrer_reglages_impression(contexte.base, reglages); !r) return std::unexpected(r.error());
  return Json(nullptr);
}

Reponse imprimer(Contexte& contexte, const Arguments& arguments) {
  const auto& document = arguments.converti<Document>("document");
  if (auto v = valider_document(document); !v) return std::unexpected(v.error());
  auto reglages = lire_reglages_impression(contexte.base);
  if (!reglages) return std::unexpected(reglages.error());
  if (!reglages->imprimante) return echec(MSG_AUCUNE_IMPRIMANTE);
  // Of the settings, only the roll width reaches the renderer; the cut and the drawer follow the
  // flags of the document.
  const std::string octets = rendre_document(document, colonnes_pour(reglages->largeur));
  if (auto r = envoyer_au_spouleur(*reglages->imprimante, NOM_TRAVAIL_TICKET, octets); !r) {
    journal::alerte("impression refusée : {}", r.error());
    return std::unexpected(r.error());
  }
  return Json(nullptr);
}

Reponse imprimer_bon(Contexte& contexte, const Arguments& arguments) {
  const auto& document = arguments.converti<Document>("document");
  if (auto v = valider_document(document); !v) return std::unexpected(v.error());
  // Refused before the settings are read, so this message wins over a missing printer.
  if (document.ouvrir_tiroir) return echec(MSG_BON_SANS_TIROIR);
  auto reglages = lire_reglages_impression(contexte.base);
  if (!reglages) return std::unexpected(reglages.error());
  const auto imprimante = imprimante_de_zone(*reglages, arguments.chaine("zoneId"));
  if (!imprimante) return echec(MSG_AUCUNE_IMPRIMANTE_ZONE);
  // One width serves the whole station: a zone printer gets the same column count as the main one.
  const std::string octets = rendre_document(document, colonnes_pour(reglages->largeur));
  if (auto r = envoyer_au_spouleur(*imprimante, NOM_TRAVAIL_BON, octets); !r) {
    journal::alerte("bon refusé : {}", r.error());
    return std::unexpected(r.error());
  }
  return Json(nullptr);
}

Reponse tiroir_ouvrir(Contexte& contexte, const Arguments&) {
  auto reglages = lire_reglages_impression(contexte.base);
  if (!reglages) return std::unexpected(reglages.error());
  if (!reglages->imprimante) return echec(MSG_AUCUNE_IMPRIMANTE);
  // The pulse bytes form a job of their own, with no document to check or render.
  if (auto r = envoyer_au_spouleur(*reglages->imprimante, NOM_TRAVAIL_TIROIR, IMPULSION_TIROIR); !r) {
    journal::alerte("tiroir non ouvert : {}", r.error());
    return std::unexpected(r.error());
  }
  journal::info("tiroir ouvert");
  return Json(nullptr);
}

Reponse imprimantes_lister(Contexte&, const Arguments&) {
  auto liste = lister_imprimantes();
  if (!liste) return std::unexpected(liste.error());
  Json resultat = Json::array();
  for (const auto& imprimante : *liste) resultat.push_back(imprimante.en_json());
  return resultat;
}

}  // namespace poste
