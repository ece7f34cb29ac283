// The printing commands of the station: print settings, receipts, preparation tickets routed to
// zone printers, the cash drawer, and the list of installed printers. Each print command checks
// the document, reads the settings afresh (under the Base lock, for the read only), renders, then
// submits and watches the job; spooler failures alone are logged, as warnings.
//
// Threads: the print commands and imprimantes_lister block for up to about 8 s and run on the pool
// for blocking work; the two settings commands run on the async pool.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "impression/reglages.hpp"

namespace poste {

inline constexpr const char* MSG_AUCUNE_IMPRIMANTE = "Aucune imprimante choisie pour ce poste.";
inline constexpr const char* MSG_BON_SANS_TIROIR = "Un bon de préparation n'ouvre pas le tiroir.";
inline constexpr const char* MSG_AUCUNE_IMPRIMANTE_ZONE = "Aucune imprimante pour cette zone sur ce poste.";

inline constexpr const char* NOM_TRAVAIL_TICKET = "Quillmark - ticket";
inline constexpr const char* NOM_TRAVAIL_BON = "Quillmark - bon";
inline constexpr const char* NOM_TRAVAIL_TIROIR = "Quillmark - tiroir";

// The zone's route printer, else the main printer, else none. The zone is compared byte for byte
// and not validated: a zone without a route falls back to the main printer.
std::optional<std::string> imprimante_de_zone(const ReglagesImpression& reglages, std::string_view zone_id);

Reponse impression_reglages_lire(Contexte& contexte, const Arguments& arguments);
Reponse impression_reglages_enregistrer(Contexte& contexte, const Arguments& arguments);
Reponse imprimer(Contexte& contexte, const Arguments& arguments);
Reponse imprimer_bon(Contexte& contexte, const Arguments& arguments);
Reponse tiroir_ouvrir(Contexte& contexte, const Arguments& arguments);
Reponse imprimantes_lister(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
