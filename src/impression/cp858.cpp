#include "impression/cp858.hpp"

#include <array>
#include <cstdint>

#include "texte/unicode.hpp"

namespace poste {

namespace {

// U+00A0 to U+00FF. No-break space prints as a space; the 20 signs that the receipt should never
// show in the code page's shapes (¤ ¦ § ¨ ¬ soft hyphen ® ¯ ± ³ ´ ¶ ¸ ¹ ¾ Ð Þ ð ÷ þ) print as "?".
constexpr std::array<std::uint8_t, 96> LATIN1 = {
    0x20, 0xAD, 0xBD, 0x9C, 0x3F, 0xBE, 0x3F, 0x3F, 0x3F, 0xB8, 0xA6, 0xAE, 0x3F, 0x3F, 0x3F, 0x3F,  //
    0xF8, 0x3F, 0xFD, 0x3F, 0x3F, 0xE6, 0x3F, 0xFA, 0x3F, 0x3F, 0xA7, 0xAF, 0xAC, 0xAB, 0x3F, 0xA8,  //
    0xB7, 0xB5, 0xB6, 0xC7, 0x8E, 0x8F, 0x92, 0x80, 0xD4, 0x90, 0xD2, 0xD3, 0xDE, 0xD6, 0xD7, 0xD8,  //
    0x3F, 0xA5, 0xE3, 0xE0, 0xE2, 0xE5, 0x99, 0x9E, 0x9D, 0xEB, 0xE9, 0xEA, 0x9A, 0xED, 0x3F, 0xE1,  //
    0x85, 0xA0, 0x83, 0xC6, 0x84, 0x86, 0x91, 0x87, 0x8A, 0x82, 0x88, 0x89, 0x8D, 0xA1, 0x8C, 0x8B,  //
    0x3F, 0xA4, 0x95, 0xA2, 0x93, 0xE4, 0x94, 0x3F, 0x9B, 0x97, 0xA3, 0x96, 0x81, 0xEC, 0x3F, 0x98,
};

void convertir_scalaire(char32_t c, std::string& sortie) {
  if (c >= 0x20 && c <= 0x7E) {
    sortie.push_back(static_cast<char>(c));
  } else if (unicode::est_controle(c)) {
    // dropped
  } else if (c >= 0xA0 && c <= 0xFF) {
    sortie.push_back(static_cast<char>(LATIN1[c - 0xA0]));
  } else {
    switch (c) {
      case 0x2007:
      case 0x2009:
      case 0x202F:
        sortie.push_back(' ');
        break;
      case 0x0152:
        sortie += "OE";
        break;
      case 0x0153:
        sortie += "oe";
        break;
      case 0x2013:
      case 0x2014:
      case 0x2212:
        sortie.push_back('-');
        break;
      case 0x2018:
      case 0x2019:
        sortie.push_back('\'');
        break;
      case 0x20AC:
        sortie.push_back(static_cast<char>(0xD5));
        break;
      default:
        sortie.push_back('?');
    }
  }
}

}  // namespace

void convertir_texte(std::string_view texte, std::string& sortie) {
  for (std::size_t i = 0; i < texte.size();) {
    const auto octet = static_cast<unsigned char>(texte[i]);
    if (octet >= 0x20 && octet <= 0x7E) {  // the common case, without decoding
      sortie.push_back(static_cast<char>(octet));
      ++i;
      continue;
    }
    convertir_scalaire(unicode::lire_scalaire(texte, i), sortie);
  }
}

}  // namespace poste
