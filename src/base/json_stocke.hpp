// The JSON texts the station keeps in its tables (sales, snapshots, settings): written in compact
// form, read back as values. Both directions answer the JSON library's own text on failure and
// never throw, so they may run while the Base lock is held.
#pragma once

#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste {

// Compact form (no spaces, UTF-8 as is); its byte length is what the size limits count.
// Fails only for a string that is not UTF-8.
[[nodiscard]] Resultat<std::string> texte_compact(const Json& valeur);

// Any JSON value read back from a stored text; fails with the JSON reader's error text.
[[nodiscard]] Resultat<Json> lire_texte_json(std::string_view texte);

}  // namespace poste
