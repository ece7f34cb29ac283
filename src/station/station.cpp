#include "station/station.hpp"

#include "acces/coffre.hpp"
#include "plateforme/systeme.hpp"
#include "station/afficheur.hpp"
#include "station/journal.hpp"

namespace poste {

namespace {

ReglagesFenetre reglages_fenetre_poste() {
  ReglagesFenetre r;
  r.libelle = FENETRE_POSTE;
  r.page = "/index.html";
  r.titre = NOM_PRODUIT;
  r.largeur = 1366;
  r.hauteur = 768;
  r.largeur_min = 800;
  r.hauteur_min = 600;
  r.maximisee = true;
  return r;
}

}  // namespace

CrochetsStation Station::crochets() {
  return CrochetsStation{
      [this] { return preparer(); },
      [this](const std::filesystem::path& stockage) { purger_stockage_web(stockage); },
      [this](Coquille& coquille, pont::Services& services) { return ouvrir(coquille, services); },
      [this](const std::vector<std::string>& liens) { seconde_instance(liens); },
      [this](const std::string& libelle) { fenetre_detruite(libelle); },
  };
}

Resultat<std::optional<std::filesystem::path>> Station::preparer() {
  journal::info("démarrage du poste {} ({})", POSTE_VERSION, plateforme::architecture());
  // Data folder, base (never fatal), the station's folders.
  auto preparation = preparer_poste();
  if (!preparation) return std::unexpected(preparation.error());
  preparation_ = std::move(*preparation);
  // The first copy is taken at once, beside the rest of the start-up.
  copies_ = std::make_unique<CopiesAutomatiques>(*preparation_.base);
  return preparation_.dossier_local;
}

void Station::purger_stockage_web(const std::filesystem::path& stockage) {
  if (purger_ancien_stockage(preparation_.dossier_coffre, stockage)) {
    journal::info("ancien stockage de session de la WebView purgé");
  }
}

Resultat<void> Station::ouvrir(Coquille& coquille, pont::Services& services) {
  coquille_ = &coquille;
  ouverture_ = std::make_unique<EcranOuverture>(coquille);
  // The commands' context (the vault folder is part of it), the worker pools and the dispatcher
  // the bridge hands calls to.
  contexte_ = std::make_unique<Contexte>(Contexte{*preparation_.base, preparation_.dossier_donnees,
                                                  preparation_.dossier_coffre, preparation_.dossier_local,
                                                  &coquille, ouverture_.get()});
  executeurs_ = std::make_unique<Executeurs>(services.sur_principal, 4, 2);
  repartiteur_ = std::make_unique<Repartiteur>(*contexte_, *executeurs_);
  services.repartiteur = repartiteur_.get();
  services.coquille = &coquille;
  // The opening window first, then the till window with its theme's background.
  ouverture_->ouvrir();
  if (auto r = coquille.creer(reglages_fenetre_poste()); !r) return std::unexpected(r.error());
  appliquer_fond(coquille, FENETRE_POSTE);
  return {};
}

void Station::seconde_instance(const std::vector<std::string>& liens) {
  if (!coquille_) return;
  Coquille& c = *coquille_;
  if (!liens.empty()) (void)c.emettre(FENETRE_POSTE, EVENEMENT_LIEN, Json(liens));
  if (!ouverture_->poste_montre() && c.existe(FENETRE_DEMARRAGE)) {
    (void)c.focaliser(FENETRE_DEMARRAGE);
  } else if (c.existe(FENETRE_POSTE)) {
    (void)c.restaurer(FENETRE_POSTE);
    (void)c.focaliser(FENETRE_POSTE);
  }
}

// The display's rules first, then the opening window goes with the till.
void Station::fenetre_detruite(const std::string& libelle) {
  if (!coquille_) return;
  afficheur_fenetre_detruite(*coquille_, libelle);
  if (libelle == FENETRE_POSTE && coquille_->existe(FENETRE_DEMARRAGE)) (void)coquille_->detruire(FENETRE_DEMARRAGE);
}

}  // namespace poste
