// The offline sales queue: the sales the hosted service could not be reached for. The counter sends
// a sale to the service at once when it is online; only a sale taken offline, or whose call failed
// for the network, is stored here, durably, before the cashier is told it is cashed. The interface
// later replays it and reports the outcome back through these commands; the queue never talks to
// the network itself.
//
// Data owned: the rows of the table `ventes` (schema in base.hpp). One row per sale reference,
// station-wide; `user_id` and `espace` are the Portee the sale was queued under, `vente_json` the
// whole sale as compact JSON, `cree_le` its `creeLe` as given, `enregistree_le` / `maj_le` the
// station's time stamps of insertion and last change.
//
// States of a row, and the command behind each move:
//
//                    file_consigner (to the sale's own statut, either way)
//                  +-----------------------------------+
//                  v                                   v
//   (no row) --> en_attente <-------------------- refusee --file_retirer--> retiree
//  file_ajouter    |      file_remettre_en_attente    |                     (final, kept)
//                  |      (motif cleared)             |
//                  +-------> synchronisee <-----------+
//                 file_synchronisee   (final; purged 30 days after its maj_le)
//
// Every move is one guarded statement whose WHERE clause also requires the row's user_id and espace
// to equal the Portee given, so a sale only moves under the cashier and workspace it was queued
// with. Moves that find no row in an allowed state change nothing and are not errors, except
// file_retirer. A refused call leaves the table as it was.
//
// Threads: any (bodies run on the async workers); every database use goes through avec_base.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commun.hpp"
#include "hors_ligne/portee.hpp"

namespace poste {

inline constexpr std::size_t TAILLE_MAX_VENTE = 262144;       // bytes of the compact JSON text
inline constexpr std::size_t TAILLE_MAX_REFERENCE = 100;      // bytes
inline constexpr std::size_t TAILLE_MAX_CREE_LE = 40;         // bytes
inline constexpr std::size_t TAILLE_MAX_NUMERO_DEFINITIF = 64;  // bytes
inline constexpr std::uint32_t LIMITE_MAX_HISTORIQUE = 200;
inline constexpr std::uint32_t LIMITE_MAX_APERCU = 200;

inline constexpr const char* MSG_VENTE_OBJET = "Vente invalide : objet attendu.";
inline constexpr const char* MSG_VENTE_REFERENCE_ABSENTE = "Vente invalide : référence absente.";
inline constexpr const char* MSG_REFERENCE_INVALIDE = "Référence de vente invalide.";
inline constexpr const char* MSG_VENTE_CREE_LE_ABSENT = "Vente invalide : date d'encaissement absente.";
inline constexpr const char* MSG_VENTE_CREE_LE_ILLISIBLE = "Vente invalide : date d'encaissement illisible.";
inline constexpr const char* MSG_VENTE_STATUT_ABSENT = "Vente invalide : statut absent.";
inline constexpr const char* MSG_VENTE_STATUT_INCONNU = "Vente invalide : statut de file inconnu.";
inline constexpr const char* MSG_VENTE_SANS_LIGNE = "Vente invalide : aucune ligne.";
inline constexpr const char* MSG_VENTE_TROP_GRANDE = "Vente invalide : taille excessive.";
inline constexpr const char* MSG_ENTREE_EN_ATTENTE = "Une vente entre en file en attente.";
inline constexpr const char* MSG_NUMERO_DEFINITIF = "Numéro définitif invalide.";
inline constexpr const char* MSG_RETRAIT_REFUSE = "Seule une vente refusée peut être retirée de la file.";

// 1 to 100 bytes of ASCII letters, digits and hyphens.
[[nodiscard]] Resultat<void> verifier_reference(std::string_view reference);

// What the station keeps of a sale that passed its checks.
struct VenteVerifiee {
  std::string reference;
  std::string cree_le;
  std::string statut;  // "en_attente" or "refusee"
  std::string texte;   // the whole sale, compact JSON
};

// The sale checks, stopping at the first failure: object; reference present, a string, of the right
// form; creeLe present, a string, at most 40 bytes; statut present, a string, one of the two queue
// states; lignes a non-empty array; compact text at most 262144 bytes. Writing the text out also
// refuses nesting deeper than 512 levels ("Vente invalide : imbrication trop profonde.").
[[nodiscard]] Resultat<VenteVerifiee> verifier_vente(const Json& vente);

namespace types {
// The sale argument of file_ajouter and file_consigner: any value reaches the body, whose checks
// answer the French sentences above; the name is the interface's record (VenteEnFile).
extern const TypeArgument vente_en_file;
}  // namespace types

// Command bodies (arguments as declared in the command table).
Reponse file_ajouter(Contexte& contexte, const Arguments& arguments);
Reponse file_consigner(Contexte& contexte, const Arguments& arguments);
Reponse file_synchronisee(Contexte& contexte, const Arguments& arguments);
Reponse file_remettre_en_attente(Contexte& contexte, const Arguments& arguments);
Reponse file_retirer(Contexte& contexte, const Arguments& arguments);
Reponse file_lire(Contexte& contexte, const Arguments& arguments);
Reponse file_historique(Contexte& contexte, const Arguments& arguments);
Reponse file_compter_par_espace(Contexte& contexte, const Arguments& arguments);
// {"enAttente": n, "refusees": n, "ventes": [...]}: the scope's counts and the oldest `limite`
// (at most 200) refused sales, then the oldest `limite` waiting ones.
Reponse file_apercu(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
