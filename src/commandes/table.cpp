/*
 * Ties each command name a page can call to its argument keys and types, its thread and the
 * function that runs it. The list is built on first use and then stays unchanged, and both the
 * lookup by name and the JSON listing read it, so the two cannot drift apart. Most bodies live in
 * the included headers of their modules; base_etat is defined here. Adding a command means
 * including its header and adding a row, which also changes the JSON listing.
 */
#include "commandes/table.hpp"

#include <algorithm>

#include "base/base.hpp"

// Offline sales queue, snapshots
#include "hors_ligne/file_ventes.hpp"
#include "hors_ligne/instantanes.hpp"

// Print settings, printing, drawer
#include "impression/commandes.hpp"
#include "impression/document.hpp"
#include "impression/reglages.hpp"

// Cashiers, vault, identity
#include "acces/caissiers.hpp"
#include "acces/coffre.hpp"
#include "acces/identite.hpp"

// Copies, station backup, workspace backup files, logs
#include "base/copies.hpp"
#include "exports/journaux.hpp"
#include "exports/sauvegarde.hpp"

// Opening screen, customer display
#include "station/afficheur.hpp"
#include "station/demarrage.hpp"

// Updates
#include "maj/commandes.hpp"


namespace poste {

namespace {

// Never fails: a view of the Base that holds the lock only to copy two values. Once the incident
// has been answered, later starts no longer repeat it.
Reponse base_etat(Contexte& contexte, const Arguments&) {
  // The state is taken before the incident is marked as told, so this answer still carries the
  // incident it acknowledges. Without an incident nothing is marked.
  const auto etat = contexte.base.etat();
  if (etat.incident) contexte.base.incident_dit();
  return etat.en_json();
}

}  // namespace

// The function's static is initialised once, even when several threads make the first call
// together. The vector is const, so references and pointers to its rows stay valid while the
// program runs.
const std::vector<Commande>& table_des_commandes() {
  using namespace types;
  // The keys are the exact names the page sends, such as "userId" or "delaiMs". Types are held by
  // address, so the objects they point to must live as long as the table. Printing, printer
  // listing and the drawer use Fil::Bloquant, so that a slow device does not hold up a worker of
  // the async pool; base_etat is the one row on the main thread, which suits a body that only
  // copies a little state. Names must be unique: the lookup stops at the first match, and a second
  // row of the same name would never run.
  static const std::vector<Commande> table = {
      // Local database
      {"base_etat", {}, Fil::Principal, base_etat},

      // Offline sales queue, snapshots
      {"file_ajouter", {{"portee", &portee}, {"vente", &vente_en_file}}, Fil::Async, file_ajouter},
      {"file_synchronisee",
       {{"portee", &portee}, {"reference", &chaine}, {"numeroDefinitif", &chaine}},
       Fil::Async,
       file_synchronisee},
      {"file_consigner", {{"portee", &portee}, {"vente", &vente_en_file}}, Fil::Async, file_consigner},
      {"file_remettre_en_attente", {{"portee", &portee}, {"reference", &chaine}}, Fil::Async,
       file_remettre_en_attente},
      {"file_retirer", {{"portee", &portee}, {"reference", &chaine}}, Fil::Async, file_retirer},
      {"file_historique", {{"portee", &portee}, {"limite", &entier_u32}}, Fil::Async, file_historique},
      {"file_compter_par_espace", {{"userId", &chaine}}, Fil::Async, file_compter_par_espace},
      {"file_lire", {{"portee", &portee}}, Fil::Async, file_lire},
      {"file_apercu", {{"portee", &portee}, {"limite", &entier_u32}}, Fil::Async, file_apercu},
      {"instantane_enregistrer", {{"userId", &chaine}, {"cle", &chaine}, {"contenu", &quelconque}}, Fil::Async,
       instantane_enregistrer},
      {"instantane_lire", {{"userId", &chaine}, {"cle", &chaine}}, Fil::Async, instantane_lire},

      // Print settings, printing, drawer
      {"impression_reglages_lire", {}, Fil::Async, impression_reglages_lire},
      {"impression_reglages_enregistrer", {{"reglages", &reglages_impression}}, Fil::Async,
       impression_reglages_enregistrer},
      {"imprimantes_lister", {}, Fil::Bloquant, imprimantes_lister},
      {"imprimer", {{"document", &document}}, Fil::Bloquant, imprimer},
      {"imprimer_bon", {{"document", &document}, {"zoneId", &chaine}}, Fil::Bloquant, imprimer_bon},
      {"tiroir_ouvrir", {}, Fil::Bloquant, tiroir_ouvrir},

      // Cashiers, vault, identity
      {"coffre_lire", {{"cle", &chaine}}, Fil::Async, coffre_lire},
      {"coffre_ecrire", {{"cle", &chaine}, {"valeur", &chaine}}, Fil::Async, coffre_ecrire},
      {"coffre_effacer", {{"cle", &chaine}}, Fil::Async, coffre_effacer},
      {"caissiers_lister", {}, Fil::Async, caissiers_lister},
      {"caissier_connecte", {{"userId", &chaine}, {"nom", &chaine}}, Fil::Async, caissier_connecte},
      {"caissier_definir_pin", {{"userId", &chaine}, {"pin", &chaine}}, Fil::Async, caissier_definir_pin},
      {"caissier_verifier_pin", {{"userId", &chaine}, {"pin", &chaine}}, Fil::Async, caissier_verifier_pin},
      {"caissier_oublier", {{"userId", &chaine}}, Fil::Async, caissier_oublier},
      {"poste_identite", {}, Fil::Async, poste_identite},

      // Copies, station backup, workspace backup files, logs
      {"poste_copies_etat", {}, Fil::Async, poste_copies_etat},
      {"poste_copie_creer", {}, Fil::Async, poste_copie_creer},
      {"poste_sauvegarde_exporter", {}, Fil::Async, poste_sauvegarde_exporter},
      {"poste_sauvegarde_importer", {{"contenu", &chaine}}, Fil::Async, poste_sauvegarde_importer},
      {"fichier_sauvegarde_ecrire", {{"nom", &chaine}, {"contenu", &chaine}}, Fil::Async, fichier_sauvegarde_ecrire},
      {"journaux_exporter", {}, Fil::Async, journaux_exporter},

      // Opening screen, customer display
      {"ecrans_lister", {}, Fil::Async, ecrans_lister},
      {"afficheur_ouvrir", {{"ecran", &chaine_ou_nul}}, Fil::Async, afficheur_ouvrir},
      {"afficheur_fermer", {}, Fil::Async, afficheur_fermer},
      {"afficheur_ouvert", {}, Fil::Async, afficheur_ouvert},
      {"demarrage_termine", {}, Fil::Async, demarrage_termine},

      // Updates
      {"maj_rechercher", {{"delaiMs", &entier_u32}}, Fil::Async, maj_rechercher},
      {"maj_installer", {{"version", &chaine}}, Fil::Async, maj_installer},

  };
  return table;
}

// Threads and bodies are left out, so moving a command to another pool does not alter this output.
// Renaming a key, reordering rows or changing a type's name does, and the stored copy must then
// follow.
Json table_en_json() {
  Json table = Json::array();
  for (const auto& commande : table_des_commandes()) {
    // Starting from an explicit array makes a command without arguments, such as tiroir_ouvrir,
    // appear with [] and not null.
    Json arguments = Json::array();
    // A braced list of pairs that each begin with a string becomes a JSON object, so the zoneId
    // argument of imprimer_bon adds one entry holding "cle" and "type".
    for (const auto& a : commande.arguments) arguments.push_back({{"cle", a.cle}, {"type", a.type->nom}});
    table.push_back({{"nom", commande.nom}, {"arguments", std::move(arguments)}});
  }
  return table;
}

// Scans the rows in order, so "coffre_lire" is found while "Coffre_lire" or an empty name gives
// nullptr. The caller does not own the result, which points into the static table and must not be
// freed.
const Commande* trouver_commande(std::string_view nom) {
  const auto& table = table_des_commandes();
  auto it = std::ranges::find(table, nom, &Commande::nom);
  return it == table.end() ? nullptr : &*it;
}

}  // namespace poste
