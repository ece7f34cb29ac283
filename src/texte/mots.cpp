/*
 * Finds a sentence by scanning a small constant table that holds two wordings for each entry; the
 * views returned point to string literals and stay valid.
 */
#include "texte/mots.hpp"

#include <array>

namespace poste {

namespace {

struct Mots {
  Mot mot;
  std::string_view windows;
  std::string_view ailleurs;
};

// `{}` is returned unfilled, so both wordings of an entry must keep the same placeholders.
constexpr std::array<Mots, 4> MOTS = {{
    {Mot::AleaIndisponible, "Aléa Windows indisponible.", "Aléa du système indisponible."},
    {Mot::ChiffrementRefuse, "Chiffrement Windows refusé ({}).", "Chiffrement du système refusé ({})."},
    {Mot::SessionIllisible, "Session illisible sur ce compte Windows : reconnectez-vous.",
     "Session illisible sur ce compte du système : reconnectez-vous."},
    {Mot::TravailAnnule, "travail annulé dans Windows", "travail annulé par le système d'impression"},
}};

}  // namespace

std::string_view mot(Mot m, plateforme::Systeme systeme) {
  for (const Mots& e : MOTS) {
    if (e.mot == m) return systeme == plateforme::Systeme::Windows ? e.windows : e.ailleurs;
  }
  // A value with no row in the table gives an empty text.
  return {};
}

}  // namespace poste
