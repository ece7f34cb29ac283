// The running station without its shell, in the order it starts: the data folder and base, the
// hourly copies, the old session storage purged, the commands wired behind the bridge, the opening
// window then the till window. Then the window-end rules and the second-launch hand-over. Every
// shell runs the same station through its hooks (plateforme/application.hpp).
//
// Threads: main for every member. It lives until the process exits: the guard and copy threads
// and the worker pools may still refer to it while the process ends.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/copies.hpp"
#include "commandes/repartiteur.hpp"
#include "plateforme/application.hpp"
#include "station/demarrage.hpp"
#include "station/preparation.hpp"

namespace poste {

class Station {
 public:
  // The hooks a shell runs this station with; the station must outlive the shell.
  CrochetsStation crochets();

  Resultat<std::optional<std::filesystem::path>> preparer();
  void purger_stockage_web(const std::filesystem::path& stockage);
  Resultat<void> ouvrir(Coquille& coquille, pont::Services& services);
  void seconde_instance(const std::vector<std::string>& liens);
  void fenetre_detruite(const std::string& libelle);

 private:
  Preparation preparation_;
  std::unique_ptr<CopiesAutomatiques> copies_;  // after the base: stopped before it goes
  Coquille* coquille_ = nullptr;
  std::unique_ptr<EcranOuverture> ouverture_;
  std::unique_ptr<Contexte> contexte_;
  std::unique_ptr<Executeurs> executeurs_;
  std::unique_ptr<Repartiteur> repartiteur_;
};

}  // namespace poste
