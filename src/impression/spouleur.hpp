// Submission of one RAW job and the watch on it until it leaves the queue. The caller gets success
// or one French sentence that says what went wrong and, for a watched job, that the ticket was
// removed from the queue:
//
//   open ─▶ printer blocked? ─▶ create job ─▶ write once ─▶ watch every 150 ms ─┬▶ printed / gone: ok
//     │            │                 │             │                            ├▶ blocking state: delete
//     ▼            ▼                 ▼             ▼                            └▶ 8 whole s: delete
//   "introuvable" "impossible"   "refuse"     "interrompu" / "incomplet"
//
// Threads: any, but envoyer_au_spouleur blocks for up to about 8 s plus one poll: run it on the
// pool for blocking work, never on the thread that serves the interface. Calls share nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"
#include "plateforme/spouleur.hpp"

namespace poste {

inline constexpr std::chrono::seconds DELAI_PRISE_EN_CHARGE{8};
inline constexpr std::chrono::milliseconds INTERVALLE_SURVEILLANCE{150};

inline constexpr const char* MSG_ENVOI_INCOMPLET = "Envoi à l'imprimante incomplet.";

// The text of the first blocking printer trouble, walking the printer table in its order.
std::optional<std::string> texte_blocage_imprimante(plateforme::Troubles troubles);

// The text of the first failing job trouble, walking the job table in its order.
std::optional<std::string> texte_blocage_travail(plateforme::Troubles troubles);

// The blocking state of an open printer; none when there is none or the state cannot be read.
std::optional<std::string> etat_bloquant(plateforme::Imprimante& imprimante);

// The watch's delay, DELAI_PRISE_EN_CHARGE unless a test shortened it (whole seconds; the sentence
// names it). For tests only: the station never changes it.
void regler_delai_prise_en_charge(std::chrono::seconds delai);

// Blocking: see above.
Resultat<void> envoyer_au_spouleur(const std::string& imprimante, const std::string& nom_document,
                                   std::string_view octets);

}  // namespace poste
