/*
 * Walks UTF-8 text through utf8proc, one scalar value at a time. `lire_scalaire` moves its index
 * by at least one byte even on invalid input, which is what ends the loops built on it. The
 * validity check and the replacement work on sequence lengths instead, since a decoded U+FFFD
 * could also be a real character of the text. Functions that cut or trim return views into the
 * caller's text, which must outlive them.
 */
#include "texte/unicode.hpp"

#include <utf8proc.h>

#include <algorithm>
#include <array>

namespace poste::unicode {

namespace {

constexpr std::string_view REMPLACEMENT_UTF8 = "\xEF\xBF\xBD";

const utf8proc_uint8_t* octets(std::string_view texte, std::size_t i) {
  return reinterpret_cast<const utf8proc_uint8_t*>(texte.data() + i);
}

// Length of the valid sequence at `i`, or 0.
std::size_t sequence_valide(std::string_view texte, std::size_t i) {
  utf8proc_int32_t c;
  const auto n = utf8proc_iterate(octets(texte, i), static_cast<utf8proc_ssize_t>(texte.size() - i), &c);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// Length of the maximal invalid subpart at `i` (at least 1): the longest run of bytes that could
// still begin a valid sequence. Such a run decodes once completed with continuation bytes 0x80,
// whatever lead byte it has.
std::size_t sous_partie_invalide(std::string_view texte, std::size_t i) {
  // Starting at 1 guarantees progress for the caller. For E2 82 41, the trial E2 82 80 decodes, so
  // `k` reaches 2; 41 is not a continuation byte, so the run is E2 82 and the letter is read next.
  std::size_t k = 1;
  for (; k < 4 && i + k < texte.size(); ++k) {
    std::array<char, 4> essai{'\x80', '\x80', '\x80', '\x80'};
    std::copy_n(texte.data() + i, k + 1, essai.begin());
    if ((static_cast<unsigned char>(essai[k]) & 0xC0) != 0x80) break;
    if (sequence_valide(std::string_view(essai.data(), essai.size()), 0) == 0) break;
  }
  return k;
}

// The scalar value that ends at byte `fin` (exclusive), with its start; an invalid byte is
// U+FFFD on its own.
char32_t lire_scalaire_avant(std::string_view texte, std::size_t fin, std::size_t& debut) {
  // `fin` must be above 0. The walk back crosses continuation bytes only and covers at most four
  // bytes, the longest UTF-8 sequence.
  debut = fin - 1;
  while (debut > 0 && fin - debut < 4 && (static_cast<unsigned char>(texte[debut]) & 0xC0) == 0x80) --debut;
  std::size_t apres = debut;
  const char32_t c = lire_scalaire(texte, apres);
  // The forward decoding must end exactly at `fin`. In C3 A9 80 with `fin` at 3, decoding from C3
  // ends at 2, so the last byte is taken alone as invalid.
  if (apres == fin) return c;
  debut = fin - 1;
  return REMPLACEMENT;
}

}  // namespace

char32_t lire_scalaire(std::string_view texte, std::size_t& i) {
  utf8proc_int32_t c;
  const auto n = utf8proc_iterate(octets(texte, i), static_cast<utf8proc_ssize_t>(texte.size() - i), &c);
  if (n <= 0) {
    ++i;
    return REMPLACEMENT;
  }
  i += static_cast<std::size_t>(n);
  return static_cast<char32_t>(c);
}

void ajouter_utf8(char32_t c, std::string& texte) {
  std::array<utf8proc_uint8_t, 4> tampon{};
  // Four bytes hold any encoded scalar value; a value past U+10FFFF encodes to zero bytes and
  // appends nothing.
  const auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), tampon.data());
  texte.append(reinterpret_cast<const char*>(tampon.data()), static_cast<std::size_t>(n));
}

std::size_t compter_scalaires(std::string_view texte) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texte.size(); ++n) lire_scalaire(texte, i);
  return n;
}

bool utf8_valide(std::string_view texte) {
  for (std::size_t i = 0; i < texte.size();) {
    const std::size_t n = sequence_valide(texte, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string utf8_remplacer_invalides(std::string_view octets) {
  std::string sortie;
  sortie.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    if (const std::size_t n = sequence_valide(octets, i); n > 0) {
      sortie.append(octets.substr(i, n));
      i += n;
    } else {
      // The replacement takes three bytes and may stand for a single one, so the result can
      // outgrow the reserved size.
      sortie.append(REMPLACEMENT_UTF8);
      i += sous_partie_invalide(octets, i);
    }
  }
  return sortie;
}

bool est_controle(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_CC; }

bool est_blanc(char32_t c) {
  // White_Space is the separators (Zs, Zl, Zp) and five controls.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto categorie = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return categorie == UTF8PROC_CATEGORY_ZS || categorie == UTF8PROC_CATEGORY_ZL || categorie == UTF8PROC_CATEGORY_ZP;
}

bool est_lettre_ou_chiffre(char32_t c) {
  // ASCII is settled here without a lookup in the category tables.
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // Letters, letter numbers, digits of every script and the spacing marks (vowel signs) that sit
  // inside a word.
  switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_MC:
      return true;
    default:
      return false;
  }
}

char32_t minuscule(char32_t c) { return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))); }

std::string en_minuscules(std::string_view texte) {
  std::string r;
  // Only a first estimate, as lower case can change the byte length: U+023A takes two bytes and
  // its lower case U+2C65 takes three.
  r.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) ajouter_utf8(minuscule(lire_scalaire(texte, i)), r);
  return r;
}

std::string sans_controles(std::string_view texte) {
  std::string r;
  r.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const std::size_t debut = i;
    // Copies the original bytes instead of encoding the scalar again, so an invalid byte passes
    // through unchanged.
    if (!est_controle(lire_scalaire(texte, i))) r.append(texte.substr(debut, i - debut));
  }
  return r;
}

std::string_view premiers_scalaires(std::string_view texte, std::size_t n) {
  std::size_t i = 0;
  // Counts scalars but cuts at a byte index: for "aéb" and `n` = 2, `i` stops at 3, never inside
  // the "é".
  for (std::size_t compte = 0; i < texte.size() && compte < n; ++compte) lire_scalaire(texte, i);
  return texte.substr(0, i);
}

std::string_view rogner_blancs(std::string_view texte) {
  std::size_t debut = 0;
  // `i` is already past the scalar just tested, so `debut` follows it only when that scalar was
  // white space.
  for (std::size_t i = 0; i < texte.size() && est_blanc(lire_scalaire(texte, i));) debut = i;
  std::size_t fin = texte.size();
  // `fin > debut` is tested first: a text made only of white space ends as an empty view, and the
  // backward read is never called with `fin` at 0.
  for (std::size_t avant; fin > debut && est_blanc(lire_scalaire_avant(texte, fin, avant));) fin = avant;
  return texte.substr(debut, fin - debut);
}

}  // namespace poste::unicode
