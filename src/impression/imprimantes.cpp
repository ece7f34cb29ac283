/*
 * Lists the installed printers and guesses the kind of each from its driver and port names.
 * lister_imprimantes asks the platform layer for the raw list, decrire turns each entry into an
 * ImprimanteInstallee, and classer_imprimante supplies the kind. The word tables are compared with
 * lower-cased names, so their entries must be lower case as well.
 */
#include "impression/imprimantes.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "impression/spouleur.hpp"
#include "plateforme/spouleur.hpp"
#include "texte/unicode.hpp"

namespace poste {

namespace {

// Compared with the whole port name, colon included.
constexpr std::array<std::string_view, 4> PORTS_VIRTUELS = {"portprompt:", "nul:", "file:", "xpsport:"};
// Searched anywhere in the driver name, even inside a word, so a short entry added here can match
// widely.
constexpr std::array<std::string_view, 8> MOTS_PILOTE_VIRTUEL = {"pdf",     "onenote",  "xps",     "fax",
                                                                 "anydesk", "print to", "virtual", "fichier"};
constexpr std::array<std::string_view, 16> MOTS_TICKETS = {
    "receipt", "thermal", "thermique", "ticket",   "escpos", "xprinter", "rongta", "bixolon",
    "citizen", "sewoo",   "hprt",      "gprinter", "zjiang", "sunmi",    "munbyn", "posiflex"};
// Too short to match as plain prefixes: "pos" would also catch "postscript". mot_de_ticket
// therefore wants the whole word or a digit right after it.
constexpr std::array<std::string_view, 6> PREFIXES_MODELES = {"pos", "tm", "tsp", "srp", "ct", "rp"};

// Maximal runs of letters and digits.
std::vector<std::string> mots(std::string_view s) {
  // For example "epson tm-t88v receipt" gives "epson", "tm", "t88v" and "receipt"; "tm" then
  // matches as a whole word.
  std::vector<std::string> resultat;
  std::string courant;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = unicode::lire_scalaire(s, i);
    if (unicode::est_lettre_ou_chiffre(c)) {
      unicode::ajouter_utf8(c, courant);
    } else if (!courant.empty()) {
      resultat.push_back(std::move(courant));
      // A moved-from string has unspecified content, so it is cleared before the next word is
      // gathered.
      courant.clear();
    }
  }
  // A word that runs to the end of the text has no separator after it to push it.
  if (!courant.empty()) resultat.push_back(std::move(courant));
  return resultat;
}

bool contient(std::string_view s, std::string_view morceau) { return s.find(morceau) != std::string_view::npos; }

bool mot_de_ticket(std::string_view mot) {
  if (std::ranges::any_of(MOTS_TICKETS, [&](std::string_view t) { return mot.starts_with(t); })) return true;
  return std::ranges::any_of(PREFIXES_MODELES, [&](std::string_view p) {
    // The size test must come first, as it keeps mot[p.size()] inside the word. "srp350" matches
    // because the character at index 3 is a digit; "postscript" has a "t" there and does not.
    return mot == p || (mot.size() > p.size() && mot.starts_with(p) && mot[p.size()] >= '0' && mot[p.size()] <= '9');
  });
}

ImprimanteInstallee decrire(const plateforme::ImprimanteSysteme& systeme, const std::optional<std::string>& defaut) {
  ImprimanteInstallee i;
  i.nom = systeme.nom;
  i.par_defaut = defaut && *defaut == systeme.nom;
  // A printer whose state is not available is still listed, with an empty driver, no blocking text
  // and the kind Inconnue.
  if (systeme.etat) {
    i.pilote = systeme.etat->pilote;
    i.empechement = texte_blocage_imprimante(systeme.etat->troubles);
    i.nature = classer_imprimante(systeme.etat->pilote, systeme.etat->port);
  }
  return i;
}

}  // namespace

std::string_view nom_nature(NatureImprimante nature) {
  switch (nature) {
    case NatureImprimante::Tickets:
      return "tickets";
    case NatureImprimante::Virtuelle:
      return "virtuelle";
    case NatureImprimante::Inconnue:
      break;
  }
  return "inconnue";
}

Json ImprimanteInstallee::en_json() const {
  return Json{{"nom", nom},
              {"parDefaut", par_defaut},
              {"empechement", empechement ? Json(*empechement) : Json(nullptr)},
              {"pilote", pilote},
              {"nature", nom_nature(nature)}};
}

NatureImprimante classer_imprimante(std::string_view pilote_brut, std::string_view port_brut) {
  const std::string pilote = unicode::en_minuscules(pilote_brut);
  const std::string port = unicode::en_minuscules(port_brut);
  // The virtual tests run before the ticket tests, so a receipt driver set to the port "FILE:" is
  // classed as virtual.
  if (std::ranges::find(PORTS_VIRTUELS, port) != PORTS_VIRTUELS.end()) return NatureImprimante::Virtuelle;
  if (contient(port, "onenote")) return NatureImprimante::Virtuelle;
  if (std::ranges::any_of(MOTS_PILOTE_VIRTUEL, [&](std::string_view m) { return contient(pilote, m); })) {
    return NatureImprimante::Virtuelle;
  }
  // Searched in the full name, since mots would split this phrase into two words.
  if (contient(pilote, "text only")) return NatureImprimante::Tickets;
  if (std::ranges::any_of(mots(pilote), mot_de_ticket)) return NatureImprimante::Tickets;
  return NatureImprimante::Inconnue;
}

Resultat<std::vector<ImprimanteInstallee>> lister_imprimantes() {
  auto liste = plateforme::lister_imprimantes_systeme();
  if (!liste) return echec(fmt::format("Liste des imprimantes illisible ({}).", liste.error()));
  std::vector<ImprimanteInstallee> resultat;
  resultat.reserve(liste->imprimantes.size());
  for (const auto& systeme : liste->imprimantes) resultat.push_back(decrire(systeme, liste->par_defaut));
  return resultat;
}

}  // namespace poste
