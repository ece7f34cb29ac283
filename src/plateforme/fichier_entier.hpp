// Small files read and written whole: vault entries, the station identifier, the vault's master key
// file. A file is replaced through a temporary file that is flushed to disk and then renamed over
// it, so a reader sees the old content or the new one, never half of it.
//
// Threads: any. Failures carry the system's error text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme {

// The whole content, or nullopt when the file (or a folder on its path) does not exist.
[[nodiscard]] Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin);

// Writes `octets` to `temporaire` (created or truncated, mode 0600 when created), flushes it, then
// renames it over `final`. A temporary file left by a failure is overwritten by the next call.
[[nodiscard]] Resultat<void> remplacer_fichier(const std::filesystem::path& temporaire,
                                               const std::filesystem::path& final, std::string_view octets);

// Deletes the file; a file that does not exist counts as deleted.
[[nodiscard]] Resultat<void> supprimer_fichier(const std::filesystem::path& chemin);

}  // namespace poste::plateforme
