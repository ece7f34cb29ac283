// The updater's commands for the till page.
//
//   maj_rechercher {delaiMs}   reads the manifest from the update host within the time-out;
//                              answers null when nothing newer is published, else
//                              {version, notes, date}
//   maj_installer {version}    reads the manifest again, downloads that version's package with
//                              the events "maj://progression" {evenement: "Started", contentLength}
//                              then {evenement: "Progress", chunkLength}… to the till window,
//                              checks its signature, installs it and switches to it, then sends
//                              {evenement: "Finished"}; the page restarts the station afterwards
//
// The update host is the build setting POSTE_MAJ_URL, or QUILLMARK_POSTE_MAJ_URL when set; the
// maker's public key is the build setting POSTE_MAJ_CLE.
#pragma once

#include <string>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"

namespace poste {

inline constexpr const char* EVENEMENT_PROGRESSION_MAJ = "maj://progression";

Reponse maj_rechercher(Contexte& contexte, const Arguments& arguments);
Reponse maj_installer(Contexte& contexte, const Arguments& arguments);

namespace maj {
// The update host in force (run-time override first).
std::string hote_maj();
// "linux-x86_64": this station's key in the manifest's platforms.
std::string plateforme_du_poste();
}  // namespace maj

}  // namespace poste
