#include "hors_ligne/file_ventes.hpp"

#include <algorithm>
#include <functional>
#include <initializer_list>

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/json_stocke.hpp"
#include "texte/uuid.hpp"

namespace poste {

namespace {

// The station's time stamp, written by SQLite itself: UTC, milliseconds, final Z, so that stamps
// compare as text.
#define MAINTENANT "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')"

bool caractere_de_reference(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// A member that must be a string: the string, or nullptr when absent or of another type.
const std::string* membre_chaine(const Json& objet, const char* cle) {
  auto it = objet.find(cle);
  if (it == objet.end() || !it->is_string()) return nullptr;
  return &it->get_ref<const std::string&>();
}

// Runs one statement whose parameters are all texts, numbered from 1; answers the rows changed.
Resultat<std::int64_t> executer(sqlite::Connexion& c, std::string_view sql,
                                std::initializer_list<std::string_view> parametres) {
  auto requete = c.preparer_une_fois(sql);
  if (!requete) return echec(message_sqlite(requete.error()));
  int index = 1;
  for (std::string_view p : parametres) requete->lier(index++, p);
  if (auto r = requete->executer(); !r) return echec(message_sqlite(r.error()));
  return c.changements();
}

Resultat<Portee> portee_verifiee(const Arguments& arguments) {
  Portee portee = portee_de(arguments.valeur("portee"));
  if (auto r = verifier_portee(portee); !r) return std::unexpected(r.error());
  return portee;
}

// "Vente illisible en file : {}" with the JSON library's text.
std::string vente_illisible(std::string_view detail) { return fmt::format("Vente illisible en file : {}", detail); }

Reponse nul_ou_echec(const Resultat<std::int64_t>& r) {
  if (!r) return std::unexpected(r.error());
  return nullptr;
}

// A mark is committed without a flush of its own (the base's other writes flush on every commit):
// a process killed right after keeps it, and if the power takes it away the sale is simply sent
// again, answered as already recorded, and marked again with its first number. A flush costs
// several milliseconds on a modest disk, paid once per replayed sale.
Reponse sans_vidage(sqlite::Connexion& c, const std::function<Reponse()>& ecriture) {
  if (auto r = c.executer("PRAGMA synchronous = NORMAL"); !r) return echec(message_sqlite(r.error()));
  auto reponse = ecriture();
  if (auto r = c.executer("PRAGMA synchronous = FULL"); !r) return echec(message_sqlite(r.error()));
  return reponse;
}

}  // namespace

namespace types {
const TypeArgument vente_en_file{"VenteEnFile", [](const Json&) -> Resultat<Converti> { return Converti{}; }};
}  // namespace types

Resultat<void> verifier_reference(std::string_view reference) {
  if (reference.empty() || reference.size() > TAILLE_MAX_REFERENCE ||
      !std::ranges::all_of(reference, caractere_de_reference)) {
    return echec(MSG_REFERENCE_INVALIDE);
  }
  return {};
}

Resultat<VenteVerifiee> verifier_vente(const Json& vente) {
  if (!vente.is_object()) return echec(MSG_VENTE_OBJET);
  const std::string* reference = membre_chaine(vente, "reference");
  if (!reference) return echec(MSG_VENTE_REFERENCE_ABSENTE);
  if (auto r = verifier_reference(*reference); !r) return std::unexpected(r.error());
  const std::string* cree_le = membre_chaine(vente, "creeLe");
  if (!cree_le) return echec(MSG_VENTE_CREE_LE_ABSENT);
  if (cree_le->size() > TAILLE_MAX_CREE_LE) return echec(MSG_VENTE_CREE_LE_ILLISIBLE);
  const std::string* statut = membre_chaine(vente, "statut");
  if (!statut) return echec(MSG_VENTE_STATUT_ABSENT);
  if (*statut != "en_attente" && *statut != "refusee") return echec(MSG_VENTE_STATUT_INCONNU);
  auto lignes = vente.find("lignes");
  if (lignes == vente.end() || !lignes->is_array() || lignes->empty()) return echec(MSG_VENTE_SANS_LIGNE);
  auto texte = texte_compact(vente);
  if (!texte) return echec(fmt::format("Vente invalide : {}.", texte.error()));
  if (texte->size() > TAILLE_MAX_VENTE) return echec(MSG_VENTE_TROP_GRANDE);
  return VenteVerifiee{*reference, *cree_le, *statut, std::move(*texte)};
}

// Every body runs its checks inside avec_base, so that the lock and connection messages come
// before any other: a station without its database says so whatever it is asked.

// A duplicate reference, from any Portee, leaves the existing row untouched: the interface may
// queue the same sale twice after a lost answer, and the first copy is the one that counts.
Reponse file_ajouter(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    auto vente = verifier_vente(arguments.valeur("vente"));
    if (!vente) return std::unexpected(vente.error());
    if (vente->statut != "en_attente") return echec(MSG_ENTREE_EN_ATTENTE);
    return nul_ou_echec(executer(
        c,
        "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
        "VALUES (?1, ?2, ?3, ?4, 'en_attente', ?5, " MAINTENANT ", " MAINTENANT ") ON CONFLICT (reference) DO NOTHING",
        {vente->reference, portee->user_id, portee->espace, vente->cree_le, vente->texte}));
  });
}

Reponse file_consigner(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    auto vente = verifier_vente(arguments.valeur("vente"));
    if (!vente) return std::unexpected(vente.error());
    return nul_ou_echec(executer(
        c,
        "UPDATE ventes SET statut = ?1, vente_json = ?2, maj_le = " MAINTENANT
        " WHERE reference = ?3 AND user_id = ?4 AND espace = ?5 AND statut IN ('en_attente', 'refusee')",
        {vente->statut, vente->texte, vente->reference, portee->user_id, portee->espace}));
  });
}

Reponse file_synchronisee(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    const std::string& reference = arguments.chaine("reference");
    if (auto r = verifier_reference(reference); !r) return std::unexpected(r.error());
    const std::string& numero = arguments.chaine("numeroDefinitif");
    if (numero.empty() || numero.size() > TAILLE_MAX_NUMERO_DEFINITIF) return echec(MSG_NUMERO_DEFINITIF);
    return sans_vidage(c, [&] {
      return nul_ou_echec(executer(
          c,
          "UPDATE ventes SET statut = 'synchronisee', numero_definitif = ?1, maj_le = " MAINTENANT
          " WHERE reference = ?2 AND user_id = ?3 AND espace = ?4 AND statut IN ('en_attente', 'refusee')",
          {numero, reference, portee->user_id, portee->espace}));
    });
  });
}

// Holds the lock across the read and the update, so the row cannot change in between.
Reponse file_remettre_en_attente(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    const std::string& reference = arguments.chaine("reference");
    if (auto r = verifier_reference(reference); !r) return std::unexpected(r.error());
    auto lecture = c.preparer_une_fois(
        "SELECT vente_json FROM ventes WHERE reference = ?1 AND user_id = ?2 AND espace = ?3 "
        "AND statut = 'refusee'");
    if (!lecture) return echec(message_sqlite(lecture.error()));
    lecture->lier(1, reference).lier(2, portee->user_id).lier(3, portee->espace);
    auto ligne = lecture->pas();
    if (!ligne) return echec(message_sqlite(ligne.error()));
    if (!*ligne) return nullptr;
    auto vente = lire_texte_json(lecture->texte(0));
    if (!vente) return echec(vente_illisible(vente.error()));
    if (!vente->is_object()) return echec(vente_illisible("objet JSON attendu"));
    (*vente)["statut"] = "en_attente";
    (*vente)["motif"] = nullptr;
    auto texte = texte_compact(*vente);
    if (!texte) return echec(vente_illisible(texte.error()));
    return nul_ou_echec(executer(c,
                                 "UPDATE ventes SET statut = 'en_attente', vente_json = ?1, maj_le = " MAINTENANT
                                 " WHERE reference = ?2 AND user_id = ?3 AND espace = ?4 AND statut = 'refusee'",
                                 {*texte, reference, portee->user_id, portee->espace}));
  });
}

Reponse file_retirer(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    const std::string& reference = arguments.chaine("reference");
    if (auto r = verifier_reference(reference); !r) return std::unexpected(r.error());
    auto changees = executer(c,
                             "UPDATE ventes SET statut = 'retiree', maj_le = " MAINTENANT
                             " WHERE reference = ?1 AND user_id = ?2 AND espace = ?3 AND statut = 'refusee'",
                             {reference, portee->user_id, portee->espace});
    if (!changees) return std::unexpected(changees.error());
    if (*changees == 0) return echec(MSG_RETRAIT_REFUSE);
    return nullptr;
  });
}

// Oldest first: the replay sends sales in the order they were cashed.
Reponse file_lire(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    auto requete = c.preparer(
        "SELECT vente_json FROM ventes WHERE user_id = ?1 AND espace = ?2 AND statut IN ('en_attente', 'refusee') "
        "ORDER BY cree_le ASC, enregistree_le ASC");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, portee->user_id).lier(2, portee->espace);
    Json ventes = Json::array();
    for (;;) {
      auto ligne = requete->pas();
      if (!ligne) return echec(message_sqlite(ligne.error()));
      if (!*ligne) return ventes;
      auto vente = lire_texte_json(requete->texte(0));
      if (!vente) return std::unexpected(vente.error());
      ventes.push_back(std::move(*vente));
    }
  });
}

// Newest first, at most `limite` and never more than 200.
Reponse file_historique(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    const std::int64_t limite = std::min(arguments.entier_u32("limite"), LIMITE_MAX_HISTORIQUE);
    auto requete = c.preparer(
        // The statut term matches the index ventes_historique word for word, so the newest come
        // first from the index without a sort.
        "SELECT vente_json, statut, numero_definitif, maj_le FROM ventes WHERE user_id = ?1 AND espace = ?2 "
        "AND statut IN ('synchronisee', 'retiree') ORDER BY maj_le DESC LIMIT ?3");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, portee->user_id).lier(2, portee->espace).lier(3, limite);
    Json historique = Json::array();
    for (;;) {
      auto ligne = requete->pas();
      if (!ligne) return echec(message_sqlite(ligne.error()));
      if (!*ligne) return historique;
      auto vente = lire_texte_json(requete->texte(0));
      if (!vente) return std::unexpected(vente.error());
      const auto numero = requete->texte_ou_nul(2);
      Json element = Json::object();
      element["vente"] = std::move(*vente);
      element["statut"] = requete->texte(1);
      element["numeroDefinitif"] = numero ? Json(*numero) : Json(nullptr);
      element["majLe"] = requete->texte(3);
      historique.push_back(std::move(element));
    }
  });
}

// What the page shows on every refresh, without reading the whole backlog: the counts of this
// scope's waiting and refused sales from the index, and the oldest `limite` (at most 200) of each,
// refused ones first, oldest first within each.
Reponse file_apercu(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    auto portee = portee_verifiee(arguments);
    if (!portee) return std::unexpected(portee.error());
    const std::int64_t limite = std::min(arguments.entier_u32("limite"), LIMITE_MAX_APERCU);
    auto comptes = c.preparer_une_fois(
        "SELECT statut, count(*) FROM ventes WHERE user_id = ?1 AND espace = ?2 "
        "AND statut IN ('en_attente', 'refusee') GROUP BY statut");
    if (!comptes) return echec(message_sqlite(comptes.error()));
    comptes->lier(1, portee->user_id).lier(2, portee->espace);
    Json apercu = {{"enAttente", 0}, {"refusees", 0}, {"ventes", Json::array()}};
    for (;;) {
      auto ligne = comptes->pas();
      if (!ligne) return echec(message_sqlite(ligne.error()));
      if (!*ligne) break;
      apercu[comptes->texte(0) == "refusee" ? "refusees" : "enAttente"] = comptes->entier(1);
    }
    Json& ventes = apercu["ventes"];
    // One statement per state, each lent once: the oldest first from the index.
    for (const char* sql : {"SELECT vente_json FROM ventes WHERE user_id = ?1 AND espace = ?2 AND statut = 'refusee' "
                            "ORDER BY cree_le ASC, enregistree_le ASC LIMIT ?3",
                            "SELECT vente_json FROM ventes WHERE user_id = ?1 AND espace = ?2 AND statut = 'en_attente' "
                            "ORDER BY cree_le ASC, enregistree_le ASC LIMIT ?3"}) {
      auto requete = c.preparer_une_fois(sql);
      if (!requete) return echec(message_sqlite(requete.error()));
      requete->lier(1, portee->user_id).lier(2, portee->espace).lier(3, limite);
      for (;;) {
        auto ligne = requete->pas();
        if (!ligne) return echec(message_sqlite(ligne.error()));
        if (!*ligne) break;
        auto vente = lire_texte_json(requete->texte(0));
        if (!vente) return std::unexpected(vente.error());
        ventes.push_back(std::move(*vente));
      }
    }
    return apercu;
  });
}

Reponse file_compter_par_espace(Contexte& contexte, const Arguments& arguments) {
  return avec_base(contexte.base, [&](sqlite::Connexion& c) -> Reponse {
    const std::string& user_id = arguments.chaine("userId");
    if (!est_uuid(user_id)) return echec(MSG_PORTEE_PERSONNE);
    auto requete = c.preparer(
        "SELECT espace, count(*) FROM ventes WHERE user_id = ?1 AND statut IN ('en_attente', 'refusee') "
        "GROUP BY espace ORDER BY espace ASC");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, user_id);
    Json comptes = Json::array();
    for (;;) {
      auto ligne = requete->pas();
      if (!ligne) return echec(message_sqlite(ligne.error()));
      if (!*ligne) return comptes;
      comptes.push_back(Json::array({requete->texte(0), requete->entier(1)}));
    }
  });
}

#undef MAINTENANT

}  // namespace poste
