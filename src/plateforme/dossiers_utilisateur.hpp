// The user's own folders that receive the files the station writes for them (station backups,
// workspace backups, the log export): Downloads, else Documents.
//
// Threads: any. Read afresh on each call, so a change of the user's folders is seen at once.
#pragma once

#include <filesystem>

#include "commun.hpp"

namespace poste::plateforme {

// The user's Downloads folder, else Documents; MSG_SANS_DOSSIER_SAUVEGARDE when neither is known.
// The folder may not exist yet.
inline constexpr const char* MSG_SANS_DOSSIER_SAUVEGARDE =
    "Aucun dossier où écrire le fichier : ni Téléchargements ni Documents ne sont connus du système.";
[[nodiscard]] Resultat<std::filesystem::path> dossier_sauvegarde();

}  // namespace poste::plateforme
