#include "lib.hpp"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "maj/installation.hpp"
#include "plateforme/application.hpp"
#include "plateforme/programme.hpp"
#include "station/journal.hpp"
#include "station/station.hpp"

namespace poste {

int demarrer(int argc, char** argv) {
  // Answered before anything needs a display or a bus: the installed package's check.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::cout << "quillmark-poste " << POSTE_VERSION << '\n';
    return EXIT_SUCCESS;
  }
  // The launcher: an update installed in the user's program folder runs instead of this copy.
  if (auto racine = plateforme::programme::dossier_programme()) {
    if (auto executable = maj::executable_plus_recent(*racine, POSTE_VERSION)) {
      auto r = plateforme::programme::remplacer_processus(*executable, argv);
      std::cerr << "version installée " << executable->string() << " non lancée : " << r.error() << '\n';
    }
  }
  if (auto r = journal::installer_journal_du_poste(journal::Sortie::Standard); !r) {
    journal::alerte("fichier du journal indisponible : {}", r.error());
  }
  // The shell runs the station: single instance, windows, bridge; the station does the rest.
  auto* station = new Station();  // process lifetime: threads may still use it while the process ends
  return executer_coquille(argc, argv, station->crochets());
}

}  // namespace poste
