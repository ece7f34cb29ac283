// The log export for support: every *.log file of the station's log folder, oldest first, masked
// for sign-in tokens, gathered into "quillmark-poste-journaux-YYYYMMDD-HHMMSS.txt" in the user's
// backup folder (Downloads, else Documents), numbered like every file written there when the name
// is taken (-2, -3…). The log files themselves are never changed.
//
// Export file: "Quillmark Poste {version} — journaux exportés pour le support\n{système}, {arch}\n",
// then for each file "\n===== {name} =====\n" and its content, or "\n(aucun journal sur ce poste)\n".
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste {

class Arguments;
struct Contexte;

// Replaces each run of [A-Za-z0-9._-] that starts with "eyJ", is at least 21 bytes long and holds
// at least two dots (the shape of a signed token) by "[jeton masqué]".
std::string masquer_jetons(std::string_view texte);

// The whole export text for the log folder `dossier_journaux` (a missing or unreadable folder reads
// as empty); fails with "Journal illisible ({}) : {}" when a log file cannot be read.
[[nodiscard]] Resultat<std::string> texte_export_journaux(const std::filesystem::path& dossier_journaux);

// Writes the export into `destination`; returns the full path written.
[[nodiscard]] Resultat<std::filesystem::path> exporter_journaux(const std::filesystem::path& dossier_journaux,
                                                  const std::filesystem::path& destination, std::int64_t secondes);

// Command (async): journaux_exporter → the full path of the file written.
Reponse journaux_exporter(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
