// The whole station process, from its entry point to the end of the event loop. Read this first:
// the shell facilities in order (single instance first), then the setup hook's named steps (data
// folder and base, hourly copies, the old session storage purged, the shell and its bridge, the
// commands, the windows), the window-end handler and the second-launch hand-over. Everything else
// the station does is a command (`commandes/table.cpp`).
#pragma once

namespace poste {

inline constexpr const char* NOM_PRODUIT = "Quillmark Poste";
inline constexpr const char* IDENTIFIANT_APPLICATION_BUS = "quillmark.poste";
inline constexpr const char* ARCHITECTURE = "x86_64";
inline constexpr const char* SCHEMA_LIEN = "quillmark";
inline constexpr const char* EVENEMENT_LIEN = "deep-link://new-url";

// Runs the station; returns the process's exit status once the event loop has ended (non-zero,
// after "échec du démarrage du poste Quillmark" on standard error, when setup failed). A second
// launch hands its arguments to the running station and returns at once; `--version` alone prints
// "quillmark-poste X.Y.Z" and returns. Thread: main.
int demarrer(int argc, char** argv);

}  // namespace poste
