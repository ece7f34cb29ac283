/*
 * Keeps users' JSON documents and the station's settings in SQLite, one upsert per save, so that a
 * key holds a single row whose text and stamp are replaced together. The two commands go through
 * avec_base themselves and check the user id, then the key, before any statement is prepared. The
 * settings helpers work on the connection their caller lends and pass the text through unparsed.
 */
#include "hors_ligne/instantanes.hpp"

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/json_stocke.hpp"
#include "hors_ligne/file_ventes.hpp"
#include "texte/uuid.hpp"

namespace poste {

// Cuts at the first colon only: "poste:personnel" gives "poste" and "personnel", while "espaces:"
// is refused because its left part is neither prefix. A second colon stays in the right part,
// which then fails the UUID test.
bool cle_instantane_valide(std::string_view cle) {
  const auto deux_points = cle.find(':');
  if (deux_points == std::string_view::npos) return cle == "espaces";
  const auto avant = cle.substr(0, deux_points);
  const auto apres = cle.substr(deux_points + 1);
  if (avant != "poste" && avant != "comptoir") return false;
  return apres == "personnel" || est_uuid(apres);
}

// Checks run inside avec_base, so that the lock and connection messages come first.
Reponse instantane_enregistrer(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    const std::string& user_id = arguments.chaine("userId");
    if (!est_uuid(user_id)) return echec(MSG_PORTEE_PERSONNE);
    const std::string& cle = arguments.chaine("cle");
    if (!cle_instantane_valide(cle)) return echec(MSG_CLE_INSTANTANE);
    auto texte = texte_compact(arguments.valeur("contenu"));
    if (!texte) return echec(fmt::format("Instantané invalide : {}.", texte.error()));
    // Measured on the text that will be stored; exactly 8388608 bytes still passes.
    if (texte->size() > TAILLE_MAX_INSTANTANE) return echec(MSG_INSTANTANE_TROP_GRAND);
    // `excluded` is the row the insertion proposed, so a conflict takes both its text and its
    // stamp; without the second assignment the first save's stamp would remain.
    auto requete = c.preparer(
        "INSERT INTO instantanes (user_id, cle, contenu_json, enregistre_le) "
        "VALUES (?1, ?2, ?3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) ON CONFLICT (user_id, cle) "
        "DO UPDATE SET contenu_json = excluded.contenu_json, enregistre_le = excluded.enregistre_le");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, user_id).lier(2, cle).lier(3, *texte);
    if (auto r = requete->executer(); !r) return echec(message_sqlite(r.error()));
    return nullptr;
  });
}

Reponse instantane_lire(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    const std::string& user_id = arguments.chaine("userId");
    if (!est_uuid(user_id)) return echec(MSG_PORTEE_PERSONNE);
    const std::string& cle = arguments.chaine("cle");
    if (!cle_instantane_valide(cle)) return echec(MSG_CLE_INSTANTANE);
    auto requete = c.preparer("SELECT contenu_json FROM instantanes WHERE user_id = ?1 AND cle = ?2");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, user_id).lier(2, cle);
    auto ligne = requete->pas();
    if (!ligne) return echec(message_sqlite(ligne.error()));
    // A snapshot never saved answers null, not an error.
    if (!*ligne) return nullptr;
    return lire_texte_json(requete->texte(0));
  });
}

Resultat<std::optional<std::string>> reglage_poste_lire(sqlite::Connexion& c, std::string_view cle) {
  auto requete = c.preparer("SELECT valeur_json FROM reglages_poste WHERE cle = ?1");
  if (!requete) return echec(message_sqlite(requete.error()));
  requete->lier(1, cle);
  auto ligne = requete->pas();
  if (!ligne) return echec(message_sqlite(ligne.error()));
  // Keeps "never saved" apart from a failed read, which has already returned its message above.
  if (!*ligne) return std::nullopt;
  return requete->texte(0);
}

// The key is not checked here: one the table does not admit fails when the statement runs and
// comes back as a SQLite message.
Resultat<void> reglage_poste_enregistrer(sqlite::Connexion& c, std::string_view cle, std::string_view valeur_json) {
  auto requete = c.preparer(
      "INSERT INTO reglages_poste (cle, valeur_json, maj_le) VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
      "ON CONFLICT (cle) DO UPDATE SET valeur_json = excluded.valeur_json, maj_le = excluded.maj_le");
  if (!requete) return echec(message_sqlite(requete.error()));
  requete->lier(1, cle).lier(2, valeur_json);
  if (auto r = requete->executer(); !r) return echec(message_sqlite(r.error()));
  return {};
}

}  // namespace poste
