// The updater's commands for the till page.
//
//   maj_rechercher {delaiMs}   reads the manifest from the update host within the time-out;
//                              answers null when nothing newer is published, else
//                              {version, notes, date}
//   maj_installer {version}    reads the manifest again, downloads that version's package with
//                              the events "maj://progression" {evenement: "Started", contentLength}
//                              then {evenement: "Progress", chunkLength}… to the till window,
//                              checks its signature, installs it and switches to it (Windows:
//                              runs the signed installer over the program), then sends
//                              {evenement: "Finished"}; the page restarts the station afterwards
//
// The update host is the build setting POSTE_MAJ_URL, or QUILLMARK_POSTE_MAJ_URL when set; the
// maker's public key is the build setting POSTE_MAJ_CLE.
//
// Each call has a deadline of its own, whatever pace the server keeps: the manifest its time-out
// (maj_installer: 15 s), the package one from its size; the manifest is at most 1 MiB and the
// package its stated size, else 256 MiB. A package is downloaded only when the disk keeps room
// for the sales (256 MiB) beside it and its unpacked copy, and the download stops when it would
// eat into that room. What a killed download left behind goes at the next one.
#pragma once

#include <chrono>
#include <cstdint>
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
// "linux-x86_64", "windows-x86_64": this station's key in the manifest's platforms.
std::string plateforme_du_poste();

struct LimitesPaquet {
  std::uint64_t taille_max = 256ull << 20;        // when the manifest states no size
  std::chrono::seconds delai_base{60};            // the deadline: this, plus one second…
  std::uint64_t debit_min = 64ull << 10;          // …per this many bytes of the package
  std::uint64_t reserve = 256ull << 20;           // kept free on the disk for the sales
};
// The limits in force; the setter is for tests only: the station never changes them.
LimitesPaquet limites_paquet();
void regler_limites_paquet(const LimitesPaquet& limites);
}  // namespace maj

}  // namespace poste
