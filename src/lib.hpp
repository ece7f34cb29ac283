// The whole station process, from its entry point to the end of the event loop. Read this first:
//
//   lib.cpp                  --version, the launcher of a newer installed update, the log, then
//   plateforme/application   the shell (GTK: plateforme/gtk/application.cpp) runs the event loop,
//                            the single instance and the windows, and calls the station's hooks:
//   station/station          data folder and base, hourly copies, the old session storage purged,
//                            the commands behind the bridge, the opening then the till window;
//   commandes/pont           every page message: a command (commandes/table.cpp) or a facility of
//                            the shell (version, log, opener, restart, notifications, links).
//
// Everything else the station does is a command.
#pragma once

namespace poste {

// Runs the station; returns the process's exit status once the event loop has ended (non-zero,
// after "échec du démarrage du poste Quillmark" on standard error, when setup failed). A second
// launch hands its arguments to the running station and returns at once; `--version` alone prints
// "quillmark-poste X.Y.Z" and returns. Thread: main.
int demarrer(int argc, char** argv);

}  // namespace poste
