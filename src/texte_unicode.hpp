// Unicode text as the station's rules count it: in scalar values, not bytes. UTF-8 checks, the
// control characters, white space as Unicode defines it (the White_Space property), and cutting
// a text after its first n scalar values.
//
// Threads: any (pure functions). Texts are UTF-8; a byte that does not start a valid sequence is
// taken as one scalar value of its own and kept as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace poste::unicode {

bool utf8_valide(std::string_view texte);

// U+0000–U+001F and U+007F–U+009F.
bool est_controle(char32_t c);
bool est_blanc(char32_t c);

std::string sans_controles(std::string_view texte);
// The first `n` scalar values of `texte` (all of it when shorter).
std::string_view premiers_scalaires(std::string_view texte, std::size_t n);
// Without white space at either end.
std::string_view rogner_blancs(std::string_view texte);

}  // namespace poste::unicode
