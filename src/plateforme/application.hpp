// The station as a shell runs it. A shell owns the process's event loop, the single instance, its
// windows (the Coquille), the web view profile and the bridge's system services; the station
// (station/station.hpp) owns everything else and is handed to the shell as these hooks. Each
// shell implements executer_coquille in its own folder (plateforme/gtk/application.cpp).
//
// Threads: every hook runs on the shell's main thread.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "commandes/pont.hpp"
#include "commun.hpp"
#include "plateforme/coquille.hpp"

namespace poste {

inline constexpr const char* NOM_PRODUIT = "Quillmark Poste";
inline constexpr const char* IDENTIFIANT_APPLICATION_BUS = "quillmark.poste";
inline constexpr const char* SCHEMA_LIEN = "quillmark";
inline constexpr const char* EVENEMENT_LIEN = "deep-link://new-url";

struct CrochetsStation {
  // Before any window: data folder, base, copies. Answers the local folder the web view keeps its
  // profile in (none: a profile in memory only), or why the station cannot start.
  std::function<Resultat<std::optional<std::filesystem::path>>()> preparer;
  // Once `preparer` answered a local folder, before the web view opens its profile: the folder where
  // this shell's web view kept the page storage of older versions. The station removes it once its
  // session is in the vault.
  std::function<void(const std::filesystem::path& stockage)> purger_ancien_stockage;
  // Once the shell can build windows: the commands behind the bridge (the station fills
  // `services.repartiteur`), then the first windows.
  std::function<Resultat<void>(Coquille& coquille, pont::Services& services)> ouvrir;
  // A later launch of the program, with its quillmark: URLs.
  std::function<void(const std::vector<std::string>& liens)> seconde_instance;
  // After a window has been destroyed.
  std::function<void(const std::string& libelle)> fenetre_detruite;
};

// Runs the shell until its event loop ends; answers the process's exit status (non-zero, after
// "échec du démarrage du poste Quillmark" on standard error, when `preparer` or `ouvrir` failed).
// A second launch hands its arguments to the running station and returns at once.
int executer_coquille(int argc, char** argv, CrochetsStation crochets);

}  // namespace poste
