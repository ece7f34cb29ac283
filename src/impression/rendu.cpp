/*
 * Builds the whole ESC/POS byte string for a Document in one pass: reset and code page first, then
 * the drawer pulse, the blocs in order, and last the feed and the cut. Each Texte sets its full
 * style again, so a text line never depends on the one before it.
 */
#include "impression/rendu.hpp"

#include "impression/cp858.hpp"

namespace poste {

namespace {

constexpr std::string_view INITIALISER{"\x1b\x40\x1b\x74\x13", 5};  // ESC @, ESC t 19
// The explicit length is needed: the sequence contains NUL bytes, and a view made from the bare
// literal would stop at the first.
constexpr std::string_view STYLE_NEUTRE{"\x1b\x61\x00\x1b\x45\x00\x1d\x21\x00", 9};
constexpr std::string_view AVANCE_QUATRE{"\x1b\x64\x04", 3};    // ESC d 4
constexpr std::string_view COUPE_PARTIELLE{"\x1d\x56\x01", 3};  // GS V 1

void style(const Texte& t, std::string& sortie) {
  const char prefixe[9] = {'\x1b', '\x61', static_cast<char>(t.alignement.value_or(Alignement::Gauche)),
                           '\x1b', '\x45', static_cast<char>(t.gras.value_or(false) ? 1 : 0),
                           '\x1d', '\x21', static_cast<char>(t.double_taille.value_or(false) ? 0x11 : 0)};
  sortie.append(prefixe, sizeof prefixe);
}

}  // namespace

std::string rendre_document(const Document& document, unsigned colonnes) {
  std::string sortie;
  // A capacity hint, not a limit: 10 blocs on 48 columns reserve 10 * 56 + 32 = 592 bytes, and
  // longer text makes the string grow.
  sortie.reserve(document.blocs.size() * (colonnes + 8) + 32);
  sortie += INITIALISER;
  if (document.ouvrir_tiroir) sortie += IMPULSION_TIROIR;
  for (const Bloc& bloc : document.blocs) {
    if (const auto* t = std::get_if<Texte>(&bloc)) {
      style(*t, sortie);
      convertir_texte(t->texte, sortie);
    } else if (std::holds_alternative<Separateur>(bloc)) {
      sortie += STYLE_NEUTRE;
      sortie.append(colonnes, '-');
    }
    // A Saut emits no style: it keeps the previous line's size.
    sortie.push_back('\n');
  }
  sortie += STYLE_NEUTRE;
  sortie += AVANCE_QUATRE;
  if (document.couper) sortie += COUPE_PARTIELLE;
  return sortie;
}

}  // namespace poste
