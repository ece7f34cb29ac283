// Conversion of a ticket line to the printer's single-byte code page 858 (code page 850 with the
// euro sign). Characters the printer cannot show become "?" and control characters are dropped,
// so a line never fails to print.
#pragma once

#include <string>
#include <string_view>

namespace poste {

// Appends the converted bytes of `texte` to `sortie`.
void convertir_texte(std::string_view texte, std::string& sortie);

}  // namespace poste
