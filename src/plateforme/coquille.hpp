// The station's windows as the commands see them: windows addressed by label, their state, events
// sent to a label, and the monitors. The GTK implementation lives in plateforme/gtk/; tests use a
// fake. Nothing here knows the toolkit.
//
// Threads: every operation may be called from any thread. The implementation performs it on the
// thread that owns the windows and waits for the answer; a failure is the window layer's text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste {

inline constexpr const char* FENETRE_POSTE = "main";
inline constexpr const char* FENETRE_DEMARRAGE = "demarrage";
inline constexpr const char* FENETRE_AFFICHEUR = "afficheur";

// A monitor, in physical pixels. `nom` is the output's name when the system gives one.
struct Moniteur {
  std::optional<std::string> nom;
  int x = 0;
  int y = 0;
  std::uint32_t largeur = 0;
  std::uint32_t hauteur = 0;
};

// Two monitors are the same when their position and size are all equal (names are not compared).
inline bool meme_moniteur(const Moniteur& a, const Moniteur& b) {
  return a.x == b.x && a.y == b.y && a.largeur == b.largeur && a.hauteur == b.hauteur;
}

struct Couleur {
  std::uint8_t rouge, vert, bleu, alpha;
};

// How a window is built. Sizes are logical pixels; 0 leaves the toolkit's default.
struct ReglagesFenetre {
  std::string libelle;
  std::string page;  // path of an embedded page, e.g. "/index.html"
  std::string titre;
  int largeur = 0;
  int hauteur = 0;
  int largeur_min = 0;
  int hauteur_min = 0;
  bool redimensionnable = true;
  bool decoree = true;
  bool centree = false;
  bool maximisee = false;
  bool prend_focus = true;  // the window and its web view take the focus when shown
};

class Coquille {
 public:
  virtual ~Coquille() = default;

  virtual bool existe(std::string_view libelle) = 0;
  // Builds the window hidden. Fails when the label is taken or the toolkit refuses.
  virtual Resultat<void> creer(const ReglagesFenetre& reglages) = 0;
  virtual Resultat<void> montrer(std::string_view libelle) = 0;
  virtual Resultat<void> focaliser(std::string_view libelle) = 0;
  // Brings the window back from the minimized state.
  virtual Resultat<void> restaurer(std::string_view libelle) = 0;
  virtual Resultat<bool> est_maximisee(std::string_view libelle) = 0;
  virtual Resultat<void> maximiser(std::string_view libelle) = 0;
  virtual Resultat<void> plein_ecran(std::string_view libelle, bool actif) = 0;
  // Outer position, physical pixels.
  virtual Resultat<void> positionner(std::string_view libelle, int x, int y) = 0;
  virtual Resultat<void> decorations(std::string_view libelle, bool actives) = 0;
  // Destroys at once: no close request, nothing can veto it.
  virtual Resultat<void> detruire(std::string_view libelle) = 0;
  // True for a dark theme; an error when the theme cannot be read.
  virtual Resultat<bool> theme_sombre(std::string_view libelle) = 0;
  virtual Resultat<void> fond(std::string_view libelle, Couleur couleur) = 0;
  // Delivers an event to the page of the window with this label (nothing when there is none).
  virtual Resultat<void> emettre(std::string_view libelle, std::string_view evenement, const Json& charge) = 0;

  // Monitors in the system's order.
  virtual Resultat<std::vector<Moniteur>> moniteurs() = 0;
  virtual std::optional<Moniteur> moniteur_principal() = 0;
  // The monitor that holds the window; none when there is no such window or it cannot be told.
  virtual std::optional<Moniteur> moniteur_de(std::string_view libelle) = 0;
};

}  // namespace poste
