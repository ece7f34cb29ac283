// Unicode text as the station's rules count it: in scalar values, not bytes. Decoding, UTF-8
// checks, the character classes the rules name (controls, white space as the White_Space property
// defines it, letters and digits), lower case, and cutting or trimming a text. Decoding and the
// general categories come from utf8proc.
//
// Threads: any (pure functions). Texts are UTF-8; unless a function says otherwise, a byte that
// does not start a valid sequence is read as one scalar value of its own, U+FFFD, which no class
// accepts, and is kept as it is in the results.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace poste::unicode {

inline constexpr char32_t REMPLACEMENT = 0xFFFD;

// Decodes the scalar value at `texte[i]` and advances `i` past it (one byte when invalid).
char32_t lire_scalaire(std::string_view texte, std::size_t& i);
// Appends `c` encoded in UTF-8.
void ajouter_utf8(char32_t c, std::string& texte);
std::size_t compter_scalaires(std::string_view texte);

bool utf8_valide(std::string_view texte);
// The text decoded as UTF-8, each maximal invalid sequence replaced by U+FFFD (as the WHATWG
// decoder does), so the result is always valid UTF-8.
std::string utf8_remplacer_invalides(std::string_view octets);

// U+0000–U+001F and U+007F–U+009F (the Cc category).
bool est_controle(char32_t c);
// The White_Space property.
bool est_blanc(char32_t c);
// The Alphabetic property or a decimal digit, as the C library's UTF-8 locale classes them
// (utf8proc has categories only, and vowel signs such as U+093F count as letters here).
bool est_lettre_ou_chiffre(char32_t c);
// Simple lower-case mapping.
char32_t minuscule(char32_t c);

std::string en_minuscules(std::string_view texte);
std::string sans_controles(std::string_view texte);
// The first `n` scalar values of `texte` (all of it when shorter).
std::string_view premiers_scalaires(std::string_view texte, std::size_t n);
// Without white space at either end.
std::string_view rogner_blancs(std::string_view texte);

}  // namespace poste::unicode
