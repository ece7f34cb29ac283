#include "impression/imprimantes.hpp"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "impression/spouleur.hpp"
#include "impression/unicode.hpp"
#include "plateforme/spouleur.hpp"

namespace poste {

namespace {

constexpr std::array<std::string_view, 4> PORTS_VIRTUELS = {"portprompt:", "nul:", "file:", "xpsport:"};
constexpr std::array<std::string_view, 8> MOTS_PILOTE_VIRTUEL = {"pdf",     "onenote",  "xps",     "fax",
                                                                 "anydesk", "print to", "virtual", "fichier"};
constexpr std::array<std::string_view, 16> MOTS_TICKETS = {
    "receipt", "thermal", "thermique", "ticket",   "escpos", "xprinter", "rongta", "bixolon",
    "citizen", "sewoo",   "hprt",      "gprinter", "zjiang", "sunmi",    "munbyn", "posiflex"};
constexpr std::array<std::string_view, 6> PREFIXES_MODELES = {"pos", "tm", "tsp", "srp", "ct", "rp"};

// Unicode case mapping and letter classes from the C library's UTF-8 locale, which knows them
// whatever the process's own locale is.
locale_t locale_unicode() {
  static const locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return l;
}

void ajouter_utf8(char32_t c, std::string& s) {
  if (c < 0x80) {
    s.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    s.push_back(static_cast<char>(0xC0 | (c >> 6)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    s.push_back(static_cast<char>(0xE0 | (c >> 12)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    s.push_back(static_cast<char>(0xF0 | (c >> 18)));
    s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

char32_t minuscule(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  const locale_t l = locale_unicode();
  return l ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), l)) : c;
}

bool lettre_ou_chiffre(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  const locale_t l = locale_unicode();
  return l && iswalnum_l(static_cast<wint_t>(c), l);
}

std::string en_minuscules(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) ajouter_utf8(minuscule(impression::lire_scalaire(s, i)), r);
  return r;
}

// Maximal runs of letters and digits.
std::vector<std::string> mots(std::string_view s) {
  std::vector<std::string> resultat;
  std::string courant;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = impression::lire_scalaire(s, i);
    if (lettre_ou_chiffre(c)) {
      ajouter_utf8(c, courant);
    } else if (!courant.empty()) {
      resultat.push_back(std::move(courant));
      courant.clear();
    }
  }
  if (!courant.empty()) resultat.push_back(std::move(courant));
  return resultat;
}

bool contient(std::string_view s, std::string_view morceau) { return s.find(morceau) != std::string_view::npos; }

bool mot_de_ticket(std::string_view mot) {
  if (std::ranges::any_of(MOTS_TICKETS, [&](std::string_view t) { return mot.starts_with(t); })) return true;
  return std::ranges::any_of(PREFIXES_MODELES, [&](std::string_view p) {
    return mot == p || (mot.size() > p.size() && mot.starts_with(p) && mot[p.size()] >= '0' && mot[p.size()] <= '9');
  });
}

ImprimanteInstallee decrire(const plateforme::ImprimanteSysteme& systeme, const std::optional<std::string>& defaut) {
  ImprimanteInstallee i;
  i.nom = systeme.nom;
  i.par_defaut = defaut && *defaut == systeme.nom;
  if (systeme.etat) {
    i.pilote = systeme.etat->pilote;
    i.empechement = texte_blocage_imprimante(systeme.etat->attributs, systeme.etat->statut);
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
  const std::string pilote = en_minuscules(pilote_brut);
  const std::string port = en_minuscules(port_brut);
  if (std::ranges::find(PORTS_VIRTUELS, port) != PORTS_VIRTUELS.end()) return NatureImprimante::Virtuelle;
  if (contient(port, "onenote")) return NatureImprimante::Virtuelle;
  if (std::ranges::any_of(MOTS_PILOTE_VIRTUEL, [&](std::string_view m) { return contient(pilote, m); })) {
    return NatureImprimante::Virtuelle;
  }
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
