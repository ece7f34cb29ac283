// The backup file writer: files the station writes for the user (station backups, workspace
// backups, the log export) land in the backup folder under a checked name, are never written over an existing
// file (the name is numbered instead: -2, -3…) and are never seen half-written (temporary file
// "<stem>.partiel", flushed, then renamed).
//
// Threads: any. Two writers racing for the same name may both pick it; the later rename wins.
#pragma once

#include <filesystem>
#include <string_view>

#include "commun.hpp"

namespace poste {

inline constexpr std::size_t LONGUEUR_MAX_RADICAL = 80;
inline constexpr const char* EXTENSION_TEMPORAIRE = "partiel";

// Writes `octets` into `dossier` under `nom`, which must end with `extension` (dot included,
// case counts) and whose stem must be 1 to 80 bytes of ASCII letters, digits, '-' and '_' (so no
// path separator, no "..", no space, no accent: the file always lands inside `dossier`).
// Returns the full path written, or the French sentence.
[[nodiscard]] Resultat<std::filesystem::path> ecrire_sauvegarde(const std::filesystem::path& dossier, std::string_view nom,
                                                  std::string_view extension, std::string_view octets);

// Writes `octets` into the existing folder `dossier` under the first free name among
// "<radical><extension>", "<radical>-2<extension>"…, whose stem the caller has made safe. Returns the
// full path written; the error is the system's text.
[[nodiscard]] Resultat<std::filesystem::path> ecrire_sous_nom_libre(const std::filesystem::path& dossier,
                                                                    std::string_view radical,
                                                                    std::string_view extension, std::string_view octets);

}  // namespace poste
