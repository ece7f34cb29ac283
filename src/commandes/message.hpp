// Reading a message that crosses the command boundary (a page's bridge message, the arguments
// given to poste-commande): one JSON text, read only when its nesting stays under a limit.
//
// The limit is checked on the text before any value is built: a value nested hundreds of
// thousands of levels deep is copied, compared and destroyed by recursion, and would end the
// process on the first copy. The deepest message the station takes is a stored value at the
// deepest (PROFONDEUR_MAX_JSON) inside a call's arguments inside the bridge's envelope.
//
// Threads: any.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/json_stocke.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr std::size_t PROFONDEUR_MAX_MESSAGE = PROFONDEUR_MAX_JSON + 4;
inline constexpr const char* MSG_MESSAGE_TROP_IMBRIQUE =
    "Message refusé : données JSON imbriquées sur plus de 516 niveaux.";
inline constexpr const char* MSG_MESSAGE_ILLISIBLE = "Message refusé : ce n'est pas un JSON valide.";

// true when arrays and objects nest deeper than `profondeur_max` (brackets inside strings do not
// count). Linear, no allocation.
bool imbrication_excessive(std::string_view texte, std::size_t profondeur_max);

// The value, or one of the two sentences above.
[[nodiscard]] Resultat<Json> lire_message(std::string_view texte);

}  // namespace poste
