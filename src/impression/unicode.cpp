/*
 * Decodes UTF-8 one scalar value at a time, with strict checks, and builds the counting on that
 * decoder. A bad sequence costs one byte and one U+FFFD, so a walk always moves forward and ends.
 */
#include "impression/unicode.hpp"

namespace poste::impression {

// Needs i < t.size(), which the caller must check. The bytes E2 82 AC give 0x2, then 0x82, then
// 0x20AC, and i moves by 3.
char32_t lire_scalaire(std::string_view t, std::size_t& i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const unsigned char c0 = octet(i);
  if (c0 < 0x80) {
    ++i;
    return c0;
  }
  std::size_t longueur = 0;
  char32_t valeur = 0;
  char32_t minimum = 0;
  if ((c0 & 0xE0) == 0xC0) {
    longueur = 2, valeur = c0 & 0x1F, minimum = 0x80;
  } else if ((c0 & 0xF0) == 0xE0) {
    longueur = 3, valeur = c0 & 0x0F, minimum = 0x800;
  } else if ((c0 & 0xF8) == 0xF0) {
    longueur = 4, valeur = c0 & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return REMPLACEMENT;
  }
  if (i + longueur > t.size()) {
    ++i;
    return REMPLACEMENT;
  }
  for (std::size_t k = 1; k < longueur; ++k) {
    const unsigned char c = octet(i + k);
    if ((c & 0xC0) != 0x80) {
      // Skips the lead byte alone, so what follows is still read: C3 41 gives U+FFFD, then "A".
      ++i;
      return REMPLACEMENT;
    }
    valeur = (valeur << 6) | (c & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below the minimum 0x80), surrogates and values
  // past U+10FFFF.
  if (valeur < minimum || valeur > 0x10FFFF || (valeur >= 0xD800 && valeur <= 0xDFFF)) {
    ++i;
    return REMPLACEMENT;
  }
  i += longueur;
  return valeur;
}

std::size_t compter_scalaires(std::string_view texte) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < texte.size(); ++n) lire_scalaire(texte, i);
  return n;
}

bool est_espace_unicode(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace poste::impression
