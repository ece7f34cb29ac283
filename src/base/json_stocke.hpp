// The JSON texts the station keeps in its tables (sales, snapshots, settings): written in compact
// form, read back as values. Both directions answer a text on failure and never throw, so they may
// run while the Base lock is held.
//
// Nesting is bounded: writing a value out, comparing or copying it recurses once per level, and a
// sale of a few hundred kilobytes of "[[[[" would otherwise exhaust a worker's stack and end the
// process. Real sales and snapshots nest a handful of levels.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste {

inline constexpr std::size_t PROFONDEUR_MAX_JSON = 512;  // nested arrays and objects

// Compact form (no spaces, UTF-8 as is); its byte length is what the size limits count.
// Fails for nesting deeper than PROFONDEUR_MAX_JSON ("imbrication trop profonde") and for a string
// that is not UTF-8 (the JSON library's text).
[[nodiscard]] Resultat<std::string> texte_compact(const Json& valeur);

// Any JSON value read back from a stored text; fails with the JSON reader's error text, or
// "imbrication JSON trop profonde" beyond PROFONDEUR_MAX_JSON.
[[nodiscard]] Resultat<Json> lire_texte_json(std::string_view texte);

}  // namespace poste
