/*
 * Turns the station's print settings between JSON, a checked record and one row of
 * `reglages_poste`. Reading is done in two stages: lire_reglages_json settles shape and types,
 * then valider_reglages settles the rules on values and between routes. A command argument passes
 * only the first stage when it is converted; the second runs when the record is saved. Loading
 * runs both stages again on the stored text and falls back to the defaults if either fails, so
 * only a database error reaches the caller.
 */
#include "impression/reglages.hpp"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "base/base.hpp"
#include "commandes/lecture.hpp"
#include "station/journal.hpp"
#include "texte/unicode.hpp"

namespace poste {

namespace {

using lecture::cles_connues;
using lecture::type_invalide;

// The load and the save both bind this key, so changing it would leave an already saved record
// unread.
constexpr const char* CLE_REGLAGES = "impression";

// An absent key and an explicit null both give an empty optional; any other non-string is an
// error. The outer Resultat carries the failure, the inner optional the absence.
Resultat<std::optional<std::string>> chaine_ou_nul(const Json& objet, const char* cle, std::string_view ou) {
  auto it = objet.find(cle);
  if (it == objet.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return echec(type_invalide(*it, fmt::format("a string or null for field `{}`", cle), ou));
  return std::optional<std::string>(it->get<std::string>());
}

// The default stands in for an absent key only: an explicit null is refused as a wrong type.
Resultat<bool> booleen(const Json& objet, const char* cle, std::optional<bool> par_defaut) {
  auto it = objet.find(cle);
  if (it == objet.end()) {
    // Tests whether a default was given, not its value: bonsAuto passes `false`, which must still
    // count as a default.
    if (par_defaut) return *par_defaut;
    return echec(fmt::format("missing field `{}`", cle));
  }
  if (!it->is_boolean()) return echec(type_invalide(*it, fmt::format("a boolean for field `{}`", cle), ""));
  return it->get<bool>();
}

// Checks only that the number fits a byte, so that the casts lose nothing. A width of 100 passes
// here and is refused later by valider_reglages.
Resultat<std::uint8_t> largeur(const Json& objet) {
  auto it = objet.find("largeur");
  if (it == objet.end()) return echec("missing field `largeur`");
  if (it->is_number_unsigned() && it->get<std::uint64_t>() <= 255)
    return static_cast<std::uint8_t>(it->get<std::uint64_t>());
  // The JSON library keeps signed and unsigned integers apart, so a non-negative value held as
  // signed needs its own test.
  if (it->is_number_integer() && !it->is_number_unsigned() && it->get<std::int64_t>() >= 0 &&
      it->get<std::int64_t>() <= 255) {
    return static_cast<std::uint8_t>(it->get<std::int64_t>());
  }
  // Integers left at this point are negative or above 255, such as -1 or 300. A fraction such as
  // 80.0 is not an integer and gets the type error below.
  if (it->is_number_integer()) {
    return echec(fmt::format("invalid value: integer `{}`, expected u8 for field `largeur`", it->dump()));
  }
  return echec(type_invalide(*it, "u8 for field `largeur`", ""));
}

Resultat<RouteBon> lire_route(const Json& v, std::size_t rang) {
  // Ranks start at 0, so an error in the third route names `routesBons[2]`.
  const std::string ou = fmt::format("routesBons[{}]", rang);
  if (!v.is_object()) return echec(type_invalide(v, "struct RouteBon", ou));
  if (auto r = cles_connues(v, {"zoneId", "imprimante"}, ou); !r) return std::unexpected(r.error());
  auto zone = v.find("zoneId");
  if (zone == v.end()) return echec(fmt::format("missing field `zoneId` in {}", ou));
  if (!zone->is_string()) return echec(type_invalide(*zone, "a string for field `zoneId`", ou));
  auto imprimante = chaine_ou_nul(v, "imprimante", ou);
  if (!imprimante) return std::unexpected(imprimante.error());
  return RouteBon{zone->get<std::string>(), std::move(*imprimante)};
}

// Checks length and characters, not the UUID layout: "12-ab" passes, "zone" does not.
bool zone_valide(std::string_view zone) {
  if (zone.empty() || zone.size() > MAX_OCTETS_ZONE) return false;
  return std::ranges::all_of(zone, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
  });
}

Json nom_ou_nul(const std::optional<std::string>& nom) { return nom ? Json(*nom) : Json(nullptr); }

Resultat<Converti> convertir_reglages(const Json& v) {
  auto r = lire_reglages_json(v);
  if (!r) return std::unexpected(r.error());
  return Converti::de(std::move(*r));
}

}  // namespace

Resultat<ReglagesImpression> lire_reglages_json(const Json& v) {
  if (!v.is_object()) return echec(type_invalide(v, "struct ReglagesImpression", ""));
  if (auto r = cles_connues(
          v, {"imprimante", "largeur", "couper", "impressionAuto", "tiroirEspeces", "bonsAuto", "routesBons"}, "");
      !r) {
    return std::unexpected(r.error());
  }
  ReglagesImpression reglages;
  auto imprimante = chaine_ou_nul(v, "imprimante", "");
  if (!imprimante) return std::unexpected(imprimante.error());
  reglages.imprimante = std::move(*imprimante);
  auto l = largeur(v);
  if (!l) return std::unexpected(l.error());
  reglages.largeur = *l;
  struct Drapeau {
    const char* cle;
    bool ReglagesImpression::*champ;
    std::optional<bool> par_defaut;
  };
  // The first three flags are required, while an absent bonsAuto reads as false. The order here
  // decides which faulty flag is reported first.
  for (const Drapeau& d : {Drapeau{"couper", &ReglagesImpression::couper, std::nullopt},
                           Drapeau{"impressionAuto", &ReglagesImpression::impression_auto, std::nullopt},
                           Drapeau{"tiroirEspeces", &ReglagesImpression::tiroir_especes, std::nullopt},
                           Drapeau{"bonsAuto", &ReglagesImpression::bons_auto, false}}) {
    auto b = booleen(v, d.cle, d.par_defaut);
    if (!b) return std::unexpected(b.error());
    reglages.*d.champ = *b;
  }
  // An absent routesBons leaves the list empty, but a null is refused because it is not an array.
  if (auto routes = v.find("routesBons"); routes != v.end()) {
    if (!routes->is_array()) return echec(type_invalide(*routes, "a sequence for field `routesBons`", ""));
    for (std::size_t i = 0; i < routes->size(); ++i) {
      auto route = lire_route((*routes)[i], i);
      if (!route) return std::unexpected(route.error());
      reglages.routes_bons.push_back(std::move(*route));
    }
  }
  return reglages;
}

// A missing printer is written as null instead of being left out, and chaine_ou_nul reads that
// back as none, so a saved record loads equal to the original.
Json reglages_en_json(const ReglagesImpression& r) {
  Json routes = Json::array();
  for (const RouteBon& route : r.routes_bons) {
    routes.push_back(Json{{"zoneId", route.zone_id}, {"imprimante", nom_ou_nul(route.imprimante)}});
  }
  return Json{{"imprimante", nom_ou_nul(r.imprimante)},
              {"largeur", r.largeur},
              {"couper", r.couper},
              {"impressionAuto", r.impression_auto},
              {"tiroirEspeces", r.tiroir_especes},
              {"bonsAuto", r.bons_auto},
              {"routesBons", std::move(routes)}};
}

bool nom_imprimante_valide(std::string_view nom) {
  std::size_t caracteres = 0;
  bool que_des_espaces = true;
  // lire_scalaire moves `i` past each character, so the limit counts characters, not bytes: "é"
  // takes two bytes but counts once.
  for (std::size_t i = 0; i < nom.size(); ++caracteres) {
    const char32_t c = unicode::lire_scalaire(nom, i);
    if (unicode::est_controle(c)) return false;
    if (!unicode::est_blanc(c)) que_des_espaces = false;
  }
  // An empty name never clears the flag, so it is refused like a blank one.
  return !que_des_espaces && caracteres <= MAX_CARACTERES_IMPRIMANTE;
}

Resultat<void> valider_reglages(const ReglagesImpression& r) {
  if (r.largeur != 58 && r.largeur != 80) return echec(MSG_LARGEUR_INCONNUE);
  if (r.imprimante && !nom_imprimante_valide(*r.imprimante)) return echec(MSG_NOM_IMPRIMANTE_INVALIDE);
  // Checked before the loop, which compares each route with all earlier ones: 64 routes cost at
  // most 2016 comparisons.
  if (r.routes_bons.size() > MAX_ROUTES_BONS) return echec(MSG_TROP_DE_ZONES);
  for (std::size_t i = 0; i < r.routes_bons.size(); ++i) {
    const RouteBon& route = r.routes_bons[i];
    if (!zone_valide(route.zone_id)) return echec(MSG_ZONE_INVALIDE);
    const auto precedentes = std::span(r.routes_bons).first(i);
    // Identifiers are compared byte for byte, so "ab" and "AB" count as two zones.
    if (std::ranges::find(precedentes, route.zone_id, &RouteBon::zone_id) != precedentes.end()) {
      return echec(MSG_ZONE_EN_DOUBLE);
    }
    if (route.imprimante && !nom_imprimante_valide(*route.imprimante)) return echec(MSG_NOM_IMPRIMANTE_INVALIDE);
  }
  return {};
}

Resultat<ReglagesImpression> lire_reglages_impression(Base& base) {
  auto texte = avec_base(base, [](sqlite::Connexion& c) -> Resultat<std::optional<std::string>> {
    auto requete = c.preparer("SELECT valeur_json FROM reglages_poste WHERE cle = ?1");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, CLE_REGLAGES);
    auto ligne = requete->pas();
    if (!ligne) return echec(message_sqlite(ligne.error()));
    if (!*ligne) return std::optional<std::string>();
    return requete->texte_ou_nul(0);
  });
  if (!texte) return std::unexpected(texte.error());
  // Nothing saved yet is a normal state, so the defaults are returned without a warning.
  if (!*texte) return ReglagesImpression{};
  // Unusable settings are read as the defaults (the till keeps printing), and the log says why.
  const auto par_defaut = [](std::string_view pourquoi) {
    journal::alerte("réglages d'impression enregistrés inutilisables, réglages par défaut : {}", pourquoi);
    return ReglagesImpression{};
  };
  // Parsing happens after avec_base has returned, which keeps the lock short. The `false` makes
  // bad JSON come back as a discarded value instead of an exception.
  const Json valeur = Json::parse(**texte, nullptr, false);
  if (valeur.is_discarded()) return par_defaut("ce n'est pas du JSON");
  auto reglages = lire_reglages_json(valeur);
  if (!reglages) return par_defaut(reglages.error());
  // Text that reads well can still break a rule, for example a width of 100, so the rules are
  // applied to stored records too.
  if (auto v = valider_reglages(*reglages); !v) return par_defaut(v.error());
  return *reglages;
}

Resultat<void> enregistrer_reglages_impression(Base& base, const ReglagesImpression& reglages) {
  // Checking and serialising both come before the database is touched, so a refused record leaves
  // the previous one in place.
  if (auto v = valider_reglages(reglages); !v) return v;
  const std::string texte = reglages_en_json(reglages).dump();
  return avec_base(base, [&](sqlite::Connexion& c) -> Resultat<void> {
    // A single statement inserts the first record or replaces the existing one, so text and time
    // stamp change together; `excluded` names the values this insert tried to write.
    auto requete = c.preparer(
        "INSERT INTO reglages_poste (cle, valeur_json, maj_le) "
        "VALUES (?1, ?2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')) "
        "ON CONFLICT (cle) DO UPDATE SET valeur_json = excluded.valeur_json, maj_le = excluded.maj_le");
    if (!requete) return echec(message_sqlite(requete.error()));
    requete->lier(1, CLE_REGLAGES).lier(2, texte);
    if (auto r = requete->executer(); !r) return echec(message_sqlite(r.error()));
    return {};
  });
}

namespace types {
const TypeArgument reglages_impression{"ReglagesImpression", convertir_reglages};
}

}  // namespace poste
