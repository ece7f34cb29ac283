// Writing a file that must never be seen half-written: the bytes go to a temporary file that is
// flushed to the disk and then renamed over the final name.
//
// Threads: any. Errors are the system's own text.
#pragma once

#include <filesystem>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme {

// Writes `octets` to `temporaire` (a leftover of that name, even a link, is replaced, never
// followed), flushes it to the disk, renames it to `final` (replacing what is there) and flushes
// the folder. On failure the temporary file is removed (a failure to remove is ignored) and the
// error is the system's text.
[[nodiscard]] Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                    std::string_view octets);

// true when anything (file, folder, link, even a dangling one) carries that name.
bool nom_occupe(const std::filesystem::path& chemin);

// Copies the regular file `source` (never through a link) to `temporaire`, flushes it, renames it
// to `final` and flushes the folder: `final` is the old file or the whole copy, never half of it.
[[nodiscard]] Resultat<void> copier_par_renommage(const std::filesystem::path& source,
                                                  const std::filesystem::path& temporaire,
                                                  const std::filesystem::path& final);

// Flushes a file written by someone else (SQLite) to the disk; the error is the system's text.
[[nodiscard]] Resultat<void> synchroniser_fichier(const std::filesystem::path& chemin);

// Makes renames and deletions in the folder durable; best effort.
void synchroniser_dossier(const std::filesystem::path& dossier);

// Renames, then flushes the folder; the error is the system's text.
[[nodiscard]] Resultat<void> renommer(const std::filesystem::path& de, const std::filesystem::path& vers);

}  // namespace poste::plateforme
