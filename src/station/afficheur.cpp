/*
 * Lists the monitors and opens, moves or closes the customer display window through the Coquille
 * of the context. The commands keep no state: they ask the Coquille again which monitors or
 * windows exist, and answer MSG_SANS_FENETRE when the context has none. afficheur_ouvrir picks a
 * monitor, then sets the window up in a fixed order. The end of a window is handled apart, by
 * afficheur_fenetre_detruite, which has to be called for the till window as well as the display.
 */
#include "station/afficheur.hpp"

#include "station/journal.hpp"

namespace poste {

namespace {

void info_afficheur(std::string message) {
  journal::ecrire(journal::Niveau::Info, journal::Cible::Afficheur, message);
}

// An unknown monitor matches none, so no entry is then marked as the main one or the till's.
bool est_le(const std::optional<Moniteur>& connu, const Moniteur& m) { return connu && meme_moniteur(*connu, m); }

// The monitor for `ecran`: named by its id, or (null) the first that is not the till's.
Resultat<Moniteur> choisir_moniteur(const std::vector<Moniteur>& moniteurs, const std::optional<Moniteur>& du_poste,
                                    const std::optional<std::string>& ecran) {
  if (!ecran) {
    if (moniteurs.empty()) return echec(MSG_AUCUN_ECRAN);
    for (const auto& m : moniteurs) {
      if (!est_le(du_poste, m)) return m;
    }
    // Reached when no monitor other than the till's is found, so the display shares it.
    return moniteurs.front();
  }
  for (std::size_t i = 0; i < moniteurs.size(); ++i) {
    if (identifiant_ecran(moniteurs[i], i) == *ecran) return moniteurs[i];
  }
  return echec(MSG_ECRAN_DEBRANCHE);
}

}  // namespace

// For an unnamed monitor the id follows its position, so it stays good only while the list keeps
// its order; position 1 gives ecran-2.
std::string identifiant_ecran(const Moniteur& moniteur, std::size_t i) {
  if (moniteur.nom) return *moniteur.nom;
  return fmt::format("ecran-{}", i + 1);
}

ReglagesFenetre reglages_fenetre_afficheur() {
  ReglagesFenetre r;
  r.libelle = FENETRE_AFFICHEUR;
  r.page = "/afficheur.html";
  r.titre = "Quillmark — Écran client";
  r.largeur = 1024;
  r.hauteur = 640;
  r.largeur_min = 480;
  r.hauteur_min = 320;
  r.prend_focus = false;
  return r;
}

Reponse ecrans_lister(Contexte& contexte, const Arguments&) {
  if (!contexte.coquille) return echec(MSG_SANS_FENETRE);
  Coquille& c = *contexte.coquille;
  auto moniteurs = c.moniteurs();
  if (!moniteurs) return std::unexpected(moniteurs.error());
  const auto principal = c.moniteur_principal();
  const auto du_poste = c.moniteur_de(FENETRE_POSTE);
  Json liste = Json::array();
  for (std::size_t i = 0; i < moniteurs->size(); ++i) {
    const Moniteur& m = (*moniteurs)[i];
    liste.push_back(Json{{"id", identifiant_ecran(m, i)},
                         {"largeur", m.largeur},
                         {"hauteur", m.hauteur},
                         {"principal", est_le(principal, m)},
                         {"celuiDuPoste", est_le(du_poste, m)}});
  }
  return liste;
}

Reponse afficheur_ouvrir(Contexte& contexte, const Arguments& arguments) {
  if (!contexte.coquille) return echec(MSG_SANS_FENETRE);
  Coquille& c = *contexte.coquille;
  auto moniteurs = c.moniteurs();
  if (!moniteurs) return std::unexpected(moniteurs.error());
  const auto du_poste = c.moniteur_de(FENETRE_POSTE);
  auto choisi = choisir_moniteur(*moniteurs, du_poste, arguments.chaine_ou_nul("ecran"));
  if (!choisi) return std::unexpected(choisi.error());
  const bool propre = est_le(du_poste, *choisi);

  // An open window is reused and only moved. If a later step fails, the window stays and the next
  // call takes it up again from here.
  if (!c.existe(FENETRE_AFFICHEUR)) {
    if (auto r = c.creer(reglages_fenetre_afficheur()); !r) return std::unexpected(r.error());
  }
  // Full screen off first, so that the move and the frame apply to a normal window.
  if (auto r = c.plein_ecran(FENETRE_AFFICHEUR, false); !r) return std::unexpected(r.error());
  // plein_ecran is given no monitor, so the position is set before it. An origin of 1920, 0 puts
  // the corner at 1960, 40.
  if (auto r = c.positionner(FENETRE_AFFICHEUR, choisi->x + DECALAGE_AFFICHEUR, choisi->y + DECALAGE_AFFICHEUR); !r) {
    return std::unexpected(r.error());
  }
  if (auto r = c.decorations(FENETRE_AFFICHEUR, propre); !r) return std::unexpected(r.error());
  if (auto r = c.plein_ecran(FENETRE_AFFICHEUR, !propre); !r) return std::unexpected(r.error());
  // Shown only once placed and framed; the focus then goes to the till, and failing to focus does
  // not fail the command.
  if (auto r = c.montrer(FENETRE_AFFICHEUR); !r) return std::unexpected(r.error());
  if (c.existe(FENETRE_POSTE)) (void)c.focaliser(FENETRE_POSTE);

  info_afficheur(fmt::format("écran client ouvert sur {} ({})", choisi->nom.value_or("?"),
                             propre ? "fenêtre" : "plein écran"));
  return Json(nullptr);
}

Reponse afficheur_fermer(Contexte& contexte, const Arguments&) {
  if (!contexte.coquille) return echec(MSG_SANS_FENETRE);
  Coquille& c = *contexte.coquille;
  // Closing an absent display succeeds, so the command can be repeated.
  if (!c.existe(FENETRE_AFFICHEUR)) return Json(nullptr);
  if (auto r = c.detruire(FENETRE_AFFICHEUR); !r) return std::unexpected(r.error());
  return Json(nullptr);
}

Reponse afficheur_ouvert(Contexte& contexte, const Arguments&) {
  if (!contexte.coquille) return echec(MSG_SANS_FENETRE);
  return Json(contexte.coquille->existe(FENETRE_AFFICHEUR));
}

void afficheur_fenetre_detruite(Coquille& coquille, std::string_view libelle) {
  if (libelle == FENETRE_AFFICHEUR) {
    info_afficheur("écran client fermé");
    (void)coquille.emettre(FENETRE_POSTE, EVENEMENT_AFFICHEUR_FERME, Json(nullptr));
  } else if (libelle == FENETRE_POSTE) {
    // The display must not outlive the till window; the check covers a display that was never
    // opened or is already gone.
    if (coquille.existe(FENETRE_AFFICHEUR)) (void)coquille.detruire(FENETRE_AFFICHEUR);
  }
}

}  // namespace poste
