// End-to-end test support for the real station under a private desktop (run the test binary
// through tests/coquille/sous-x.sh): launch quillmark-poste on temporary folders with its log
// captured, launch it again (second instance), and read the X windows' real state.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/poste_essai.hpp"

namespace essai {

using namespace std::chrono_literals;

// Starts `argv` with `env`, standard output and error appended to `journal`, standard input empty;
// with `groupe`, in a process group of its own (stopped as a whole by kill(-pid)). Answers the pid.
int lancer_processus(std::vector<std::string> argv, std::vector<std::string> env,
                     const std::filesystem::path& journal, bool groupe = false);
std::vector<std::string> environnement_courant();

// The environment of a station on `racine`: XDG folders inside it, plus the caller's own.
std::vector<std::string> environnement_station(const std::filesystem::path& racine);

class StationEssai {
 public:
  // Launches `executable` (default: the fixture station) with `arguments`.
  explicit StationEssai(std::vector<std::string> arguments = {}, std::string executable = {});
  ~StationEssai();  // ends the station if it still runs
  StationEssai(const StationEssai&) = delete;
  StationEssai& operator=(const StationEssai&) = delete;

  // Waits until the log holds `texte`; false after `delai`.
  bool attendre_journal(const std::string& texte, std::chrono::milliseconds delai = 15s) const;
  std::string journal() const;
  // Exit status once the process has ended within `delai`, else none.
  std::optional<int> attendre_fin(std::chrono::milliseconds delai);
  // A second launch with the same folders; its exit status and output.
  Sortie relancer(const std::vector<std::string>& arguments, std::chrono::milliseconds delai = 15s) const;
  const std::filesystem::path& racine() const { return dossier_.chemin(); }
  std::chrono::steady_clock::time_point lancement() const { return lancement_; }

 private:
  DossierTemporaire dossier_;
  std::string executable_;
  int pid_ = -1;
  std::optional<int> statut_;
  std::chrono::steady_clock::time_point lancement_;
};

// A top-level window of the station as the X server and the window manager see it.
struct FenetreX {
  std::string id;
  std::string role;  // the window's label
  int x = 0, y = 0;  // outer position (frame included)
  int largeur = 0, hauteur = 0;  // client area
  bool visible = false;
  bool plein_ecran = false;
  bool cadre = false;  // the window manager draws a frame
};

// The station's windows by label (those that exist in X).
std::map<std::string, FenetreX> fenetres_x();

// Polls `condition` until true or `delai` has passed. The bound is generous: a loaded machine
// (a build beside the tests) can take seconds to answer a touch.
template <class C>
bool attendre(C condition, std::chrono::milliseconds delai = 30s) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  while (std::chrono::steady_clock::now() < fin) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);  // poll: until the condition holds
  }
  return condition();
}

// Runs a command line through /bin/sh and answers its standard output.
std::string sortie_de(const std::string& commande);

}  // namespace essai
