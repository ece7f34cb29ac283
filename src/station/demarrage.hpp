// The opening window and its readiness guard. While the till page loads, a small undecorated
// window shows the loading steps and the till window stays hidden. The page calls
// `demarrage_termine` when it is ready; a guard thread does the same after 20 seconds so that a
// fault in the page never leaves the cashier in front of the opening window alone.
//
// Data owned: the opening-screen flag, one atomic boolean, false at start and true once the till
// has been shown by either path; the atomic exchange lets exactly one of them show it.
//
//   flag false ──(demarrage_termine | guard after 20 s)──▶ flag true: till shown, maximized,
//                                                          focused; opening window destroyed
#pragma once

#include <atomic>
#include <chrono>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "plateforme/coquille.hpp"

namespace poste {

inline constexpr std::chrono::seconds DELAI_GARDE{20};

class EcranOuverture {
 public:
  // The shell outlives every thread that uses this object (both live until the process exits).
  explicit EcranOuverture(Coquille& coquille) : coquille_(coquille) {}

  // Setup step: builds and shows the opening window, then starts the guard (whether or not the
  // window exists). Never fails: failures are warnings. Thread: main.
  void ouvrir(std::chrono::milliseconds delai_garde = DELAI_GARDE);

  // Shows the till and destroys the opening window, at most once per process. Thread: any.
  void montrer_poste();

  bool poste_montre() const { return montre_.load(); }

 private:
  Coquille& coquille_;
  std::atomic<bool> montre_{false};
};

// Background colour of a station window: dark (9, 9, 11) under a dark theme, else white. A
// failure to set it is a warning, never an error.
void appliquer_fond(Coquille& coquille, std::string_view libelle);

// The opening window's settings (label demarrage, 480 × 300, undecorated, centred).
ReglagesFenetre reglages_fenetre_demarrage();

Reponse demarrage_termine(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
