/*
 * Shows the opening screen, then swaps it for the till window. ouvrir creates the screen and
 * starts a guard thread; montrer_poste does the swap, called by demarrage_termine or by the guard
 * once its delay has run out. The two share montre_, whose atomic exchange lets just the first
 * call through.
 */
#include "station/demarrage.hpp"

#include <thread>

#include "station/journal.hpp"

namespace poste {

namespace {

template <class... A>
void alerte_demarrage(fmt::format_string<A...> f, A&&... a) {
  journal::ecrire(journal::Niveau::Alerte, journal::Cible::Demarrage, fmt::format(f, std::forward<A>(a)...));
}

constexpr Couleur FOND_SOMBRE{9, 9, 11, 255};
constexpr Couleur FOND_CLAIR{255, 255, 255, 255};

}  // namespace

ReglagesFenetre reglages_fenetre_demarrage() {
  ReglagesFenetre r;
  r.libelle = FENETRE_DEMARRAGE;
  r.page = "/demarrage.html";
  r.titre = "Quillmark Poste";
  r.largeur = 480;
  r.hauteur = 300;
  r.redimensionnable = false;
  r.decoree = false;
  r.centree = true;
  return r;
}

void appliquer_fond(Coquille& coquille, std::string_view libelle) {
  auto sombre = coquille.theme_sombre(libelle);
  // A theme that cannot be read counts as light.
  const Couleur couleur = sombre && *sombre ? FOND_SOMBRE : FOND_CLAIR;
  if (auto r = coquille.fond(libelle, couleur); !r) {
    alerte_demarrage("fond de la fenêtre {} : {}", libelle, r.error());
  }
}

void EcranOuverture::ouvrir(std::chrono::milliseconds delai_garde) {
  if (auto cree = coquille_.creer(reglages_fenetre_demarrage()); !cree) {
    // A missing opening screen is only logged: the guard below must still start, since it shows
    // the till when no signal comes.
    alerte_demarrage("écran d'ouverture non créé : {}", cree.error());
  } else {
    // Done before the window is shown, so that it does not first appear in another colour.
    appliquer_fond(coquille_, FENETRE_DEMARRAGE);
    if (auto montre = coquille_.montrer(FENETRE_DEMARRAGE); !montre) {
      alerte_demarrage("écran d'ouverture non montré : {}", montre.error());
    }
  }
  // Plain thread, one check, then it ends; detached because nothing waits for it.
  std::thread([this, delai_garde] {
    std::this_thread::sleep_for(delai_garde);
    // Spares the alert when the till is already shown; a signal arriving after this test is
    // settled by the exchange in montrer_poste.
    if (montre_.load()) return;
    const auto secondes = std::chrono::duration_cast<std::chrono::seconds>(delai_garde).count();
    alerte_demarrage("poste montré par la garde : aucun signal de l'interface en {}s", secondes);
    montrer_poste();
  }).detach();
}

void EcranOuverture::montrer_poste() {
  if (montre_.exchange(true)) return;
  if (coquille_.existe(FENETRE_POSTE)) {
    if (auto r = coquille_.montrer(FENETRE_POSTE); !r) alerte_demarrage("poste non montré : {}", r.error());
    if (auto maximisee = coquille_.est_maximisee(FENETRE_POSTE); maximisee && !*maximisee) {
      (void)coquille_.maximiser(FENETRE_POSTE);
    }
    (void)coquille_.focaliser(FENETRE_POSTE);
  }
  // Closed last, so that the opening screen stays up until the till window has been shown.
  if (coquille_.existe(FENETRE_DEMARRAGE)) (void)coquille_.detruire(FENETRE_DEMARRAGE);
  journal::ecrire(journal::Niveau::Info, journal::Cible::Demarrage, "poste prêt, écran d'ouverture refermé");
}

Reponse demarrage_termine(Contexte& contexte, const Arguments&) {
  if (!contexte.ouverture) return echec(MSG_SANS_FENETRE);
  contexte.ouverture->montrer_poste();
  return Json(nullptr);
}

}  // namespace poste
