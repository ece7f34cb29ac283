// Small UTF-8 helpers the printing module needs: walking a string by Unicode scalar value and the
// few character classes its rules name. Invalid UTF-8 never stops a walk: each bad byte is read as
// U+FFFD, which no rule accepts.
#pragma once

#include <cstddef>
#include <string_view>

namespace poste::impression {

inline constexpr char32_t REMPLACEMENT = 0xFFFD;

// Decodes the scalar value at `texte[i]` and advances `i` past it.
char32_t lire_scalaire(std::string_view texte, std::size_t& i);

// Number of Unicode scalar values.
std::size_t compter_scalaires(std::string_view texte);

// The Unicode White_Space property.
bool est_espace_unicode(char32_t c);

// C0 controls, DEL and the C1 controls.
inline bool est_controle(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace poste::impression
