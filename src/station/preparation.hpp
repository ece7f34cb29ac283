// The part of the start-up that the station and poste-commande share: resolve and create the
// station data folder, open the base with its set-aside and recovery, and work out the other
// folders. Windows, the copy thread and the one-time purges are the station process's own
// (station/station.cpp).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "base/base.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr const char* NOM_DOSSIER_COFFRE = "coffre";

struct Preparation {
  std::filesystem::path dossier_donnees;
  std::filesystem::path dossier_coffre;
  std::optional<std::filesystem::path> dossier_local;
  std::unique_ptr<Base> base;
};

// Fails only when the data folder cannot be resolved or created (the error is the system's text).
// An incident of the base is logged at level Error and kept in the Base.
Resultat<Preparation> preparer_poste();

}  // namespace poste
