/*
 * Walks UTF-8 text one scalar value at a time, forwards through `decoder` and backwards through
 * `decoder_avant`, which looks for an earlier start byte and decodes forwards from it. Both report
 * a bad byte as invalid with a size of 1, so the loops that skip, cut or trim keep moving on
 * malformed text. The views returned point into the caller's text and live no longer than it does.
 */
#include "texte_unicode.hpp"

namespace poste::unicode {

namespace {

struct Scalaire {
  char32_t valeur;
  std::size_t taille;  // bytes
  bool valide;
};

bool suite(unsigned char o) { return (o & 0xC0) == 0x80; }

// The scalar value starting at byte `i`; an invalid sequence is one byte.
Scalaire decoder(std::string_view s, std::size_t i) {
  const auto o = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const unsigned char b0 = o(0);
  const std::size_t reste = s.size() - i;
  if (b0 < 0x80) return {b0, 1, true};
  // 0xC0 and 0xC1 are left out: they could only start overlong forms of values below 0x80.
  if (b0 >= 0xC2 && b0 <= 0xDF && reste >= 2 && suite(o(1))) {
    return {static_cast<char32_t>((b0 & 0x1F) << 6 | (o(1) & 0x3F)), 2, true};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && reste >= 3 && suite(o(1)) && suite(o(2))) {
    const char32_t c = (b0 & 0x0F) << 12 | (o(1) & 0x3F) << 6 | (o(2) & 0x3F);
    // Refuses overlong forms and surrogates: E0 80 80 would give 0 and ED A0 80 would give 0xD800.
    // Both fall through to the one-byte invalid result.
    if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3, true};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && reste >= 4 && suite(o(1)) && suite(o(2)) && suite(o(3))) {
    const char32_t c = (b0 & 0x07) << 18 | (o(1) & 0x3F) << 12 | (o(2) & 0x3F) << 6 | (o(3) & 0x3F);
    if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4, true};
  }
  return {0xFFFD, 1, false};
}

// The scalar value that ends at byte `fin` (exclusive), or an invalid one-byte value.
Scalaire decoder_avant(std::string_view s, std::size_t fin) {
  // Needs `fin` of at least 1. The loop steps back over at most three continuation bytes, the most
  // a sequence can have.
  std::size_t debut = fin - 1;
  while (debut > 0 && fin - debut < 4 && suite(static_cast<unsigned char>(s[debut]))) --debut;
  const Scalaire c = decoder(s, debut);
  // The sequence must end exactly at `fin`. For `a` then a stray 0x80, decoding starts at `a` and
  // ends one byte short, so the 0x80 is reported as invalid.
  if (c.valide && debut + c.taille == fin) return c;
  return {0xFFFD, 1, false};
}

}  // namespace

bool utf8_valide(std::string_view texte) {
  for (std::size_t i = 0; i < texte.size();) {
    const Scalaire c = decoder(texte, i);
    if (!c.valide) return false;
    i += c.taille;
  }
  return true;
}

bool est_controle(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool est_blanc(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string sans_controles(std::string_view texte) {
  std::string r;
  r.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    const Scalaire c = decoder(texte, i);
    if (!(c.valide && est_controle(c.valeur))) r.append(texte.substr(i, c.taille));
    i += c.taille;
  }
  return r;
}

std::string_view premiers_scalaires(std::string_view texte, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t compte = 0; i < texte.size() && compte < n; ++compte) i += decoder(texte, i).taille;
  return texte.substr(0, i);
}

std::string_view rogner_blancs(std::string_view texte) {
  std::size_t debut = 0;
  while (debut < texte.size()) {
    const Scalaire c = decoder(texte, debut);
    if (!(c.valide && est_blanc(c.valeur))) break;
    debut += c.taille;
  }
  std::size_t fin = texte.size();
  // Stopping at `debut` makes a text of nothing but white space an empty view.
  while (fin > debut) {
    const Scalaire c = decoder_avant(texte, fin);
    if (!(c.valide && est_blanc(c.valeur))) break;
    fin -= c.taille;
  }
  return texte.substr(debut, fin - debut);
}

}  // namespace poste::unicode
