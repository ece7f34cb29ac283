// The user's own folders that receive the files the station writes for them (station backups,
// workspace backups, the log export): Downloads, else Documents.
//
// Threads: any. Read afresh on each call, so a change of the user's folders is seen at once.
#pragma once

#include <filesystem>

#include "commun.hpp"

namespace poste::plateforme {

// The user's Downloads folder, else Documents; "unknown path" when neither is known. The folder
// may not exist yet.
[[nodiscard]] Resultat<std::filesystem::path> dossier_sauvegarde();

}  // namespace poste::plateforme
