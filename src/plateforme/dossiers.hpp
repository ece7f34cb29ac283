// The station's own folders, resolved from the user's environment. Nothing else in the station
// knows where they live.
//
//   donnees  $XDG_DATA_HOME/quillmark.poste  (default ~/.local/share/quillmark.poste): the base,
//            its copies, the vault, the station identifier
//   local    $XDG_STATE_HOME/quillmark.poste (default ~/.local/state/quillmark.poste): logs and
//            the web view's profile
//   config   $XDG_CONFIG_HOME/quillmark.poste (default ~/.config/quillmark.poste): secrets that
//            must never travel with the data folder
//
// Threads: any. Resolution fails with the resolver's own text ("ni XDG_DATA_HOME ni HOME ne
// donnent un chemin absolu") when neither the XDG variable (absolute) nor HOME gives a folder.
#pragma once

#include <filesystem>

#include "commun.hpp"

namespace poste::plateforme {

inline constexpr const char* IDENTIFIANT_APPLICATION = "quillmark.poste";

Resultat<std::filesystem::path> dossier_donnees();
Resultat<std::filesystem::path> dossier_local();
Resultat<std::filesystem::path> dossier_config();

// Creates the folder and its missing parents; the error is the system's text.
Resultat<void> creer_dossier(const std::filesystem::path& dossier);

}  // namespace poste::plateforme
