// Small files read and written whole: vault entries, the station identifier, the vault's master key
// file. A file is replaced through a temporary file that is flushed to disk and then renamed over
// it, so a reader sees the old content or the new one, never half of it.
//
// Threads: any. Failures carry the system's error text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme {

// The whole content, or nullopt when the file (or a folder on its path) does not exist. Only a
// regular file is read, never through a link (a link, a pipe or a device fails at once instead of
// being followed or waited on), and at most `taille_max` bytes: a longer file fails.
[[nodiscard]] Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin,
                                                                       std::size_t taille_max);

// Writes `octets` to `temporaire` (created anew, mode 0600), flushes it, then renames it over
// `final`. Whatever a failure or someone else left at the temporary name, a link included, is
// removed first, never written through.
[[nodiscard]] Resultat<void> remplacer_fichier(const std::filesystem::path& temporaire,
                                               const std::filesystem::path& final, std::string_view octets);

// Restricts a regular file to its owner (0600), never through a link; false when it is not a
// regular file of ours to change.
bool restreindre_au_proprietaire(const std::filesystem::path& chemin);

// Deletes the file; a file that does not exist counts as deleted.
[[nodiscard]] Resultat<void> supprimer_fichier(const std::filesystem::path& chemin);

}  // namespace poste::plateforme
