// The station's print settings: which printer prints receipts and drives the drawer, the roll
// width, the interface's automatic behaviours, and the routes of preparation tickets to zone
// printers. One record, stored as compact JSON under the key 'impression' of the reglages_poste
// table:
//
//   {"imprimante":null|"…","largeur":80,"couper":true,"impressionAuto":false,
//    "tiroirEspeces":true,"bonsAuto":false,"routesBons":[{"zoneId":"…","imprimante":null|"…"}]}
//
// Every key is always written, in that order. A stored value that does not read back as a valid
// record reads as the defaults (no printer chosen) and stays as it is until the next save.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commandes/arguments.hpp"
#include "commun.hpp"

namespace poste {

class Base;

inline constexpr const char* MSG_LARGEUR_INCONNUE = "Largeur de rouleau inconnue : 58 ou 80 mm.";
inline constexpr const char* MSG_NOM_IMPRIMANTE_INVALIDE = "Nom d'imprimante invalide.";
inline constexpr const char* MSG_TROP_DE_ZONES = "Trop de zones routées.";
inline constexpr const char* MSG_ZONE_INVALIDE = "Zone de préparation invalide.";
inline constexpr const char* MSG_ZONE_EN_DOUBLE = "Une zone ne peut avoir qu'une imprimante.";

inline constexpr std::size_t MAX_ROUTES_BONS = 64;
inline constexpr std::size_t MAX_OCTETS_ZONE = 64;
inline constexpr std::size_t MAX_CARACTERES_IMPRIMANTE = 256;

struct RouteBon {
  std::string zone_id;
  std::optional<std::string> imprimante;  // none: the station's main printer
  bool operator==(const RouteBon&) const = default;
};

struct ReglagesImpression {
  std::optional<std::string> imprimante;
  std::uint8_t largeur = 80;
  bool couper = true;
  bool impression_auto = false;
  bool tiroir_especes = true;
  bool bons_auto = false;
  std::vector<RouteBon> routes_bons;
  bool operator==(const ReglagesImpression&) const = default;
};

// Strict reading: required keys, no other key, exact types. The error is the English detail.
Resultat<ReglagesImpression> lire_reglages_json(const Json& valeur);

// The stored (and answered) form: every key, in order.
Json reglages_en_json(const ReglagesImpression& reglages);

bool nom_imprimante_valide(std::string_view nom);

// The first failing check's French message, in the documented order.
Resultat<void> valider_reglages(const ReglagesImpression& reglages);

// The saved record, or the defaults when nothing usable is stored. Fails only with the local
// database's message. Takes the Base lock for the read only.
Resultat<ReglagesImpression> lire_reglages_impression(Base& base);

// Validates, then replaces the stored record. Nothing is written on a refusal.
Resultat<void> enregistrer_reglages_impression(Base& base, const ReglagesImpression& reglages);

namespace types {
extern const TypeArgument reglages_impression;  // ReglagesImpression
}

}  // namespace poste
