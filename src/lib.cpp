#include "lib.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "acces/coffre.hpp"
#include "base/copies.hpp"
#include "commandes/repartiteur.hpp"
#include "maj/installation.hpp"
#include "plateforme/gtk/coquille_gtk.hpp"
#include "plateforme/gtk/gtk.hpp"
#include "plateforme/gtk/pages.hpp"
#include "plateforme/gtk/pont.hpp"
#include "plateforme/gtk/webkit.hpp"
#include "plateforme/programme.hpp"
#include "station/afficheur.hpp"
#include "station/demarrage.hpp"
#include "station/journal.hpp"
#include "station/preparation.hpp"

namespace poste {

namespace {

// Everything the running station holds. It lives until the process exits: the guard and copy
// threads and the worker pools may still refer to it while the process ends.
struct Station {
  GtkApplication* application = nullptr;
  bool preparee = false;
  bool redemarrage = false;
  std::vector<std::string> liens_de_lancement;
  Preparation preparation;
  std::unique_ptr<CopiesAutomatiques> copies;  // after the base: stopped before it goes
  gtk::Objet<WebKitWebContext> contexte_web;
  pont::Services services;
  std::unique_ptr<CoquilleGtk> coquille;
  std::unique_ptr<EcranOuverture> ouverture;
  std::unique_ptr<Contexte> contexte;
  std::unique_ptr<Executeurs> executeurs;
  std::unique_ptr<Repartiteur> repartiteur;
};

std::vector<std::string> liens_quillmark(GApplicationCommandLine* ligne) {
  int argc = 0;
  const gtk::Textes argv(g_application_command_line_get_arguments(ligne, &argc));
  std::vector<std::string> liens;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv.get()[i];
    if (a.starts_with(std::string(SCHEMA_LIEN) + ":")) liens.push_back(a);
  }
  return liens;
}

bool automatisation_demandee() { return std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr; }

// The web view profile: data and cache under the local folder's EBWebView, as the vault purge
// expects; a memory-only profile when the local folder is unknown.
gtk::Objet<WebKitWebContext> creer_contexte_web(const std::optional<std::filesystem::path>& local) {
  gtk::Objet<WebKitWebsiteDataManager> donnees;
  if (local) {
    const auto profil = *local / "EBWebView";
    const std::string base = (profil / "Default").string();
    const std::string cache = (profil / "Cache").string();
    donnees.reset(WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory",
                                                           base.c_str(), "base-cache-directory", cache.c_str(),
                                                           nullptr)));
  } else {
    donnees.reset(webkit_website_data_manager_new_ephemeral());
  }
  gtk::Objet<WebKitWebContext> contexte(webkit_web_context_new_with_website_data_manager(donnees.get()));
  pages::installer_schema(contexte.get());
  return contexte;
}

// WebKitWebDriver starts the station with WEBKIT_INSPECTOR_SERVER set: the session drives the till.
void permettre_automatisation(Station& s) {
  webkit_web_context_set_automation_allowed(s.contexte_web.get(), TRUE);
  g_signal_connect(s.contexte_web.get(), "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer p) {
                     const webkit::InfoApplication info(webkit_application_info_new());
                     webkit_application_info_set_name(info.get(), "quillmark-poste");
                     webkit_application_info_set_version(info.get(), POSTE_VERSION_MAJEURE, POSTE_VERSION_MINEURE,
                                                         POSTE_VERSION_CORRECTIVE);
                     webkit_automation_session_set_application_info(session, info.get());
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer q) -> WebKitWebView* {
                                        return static_cast<Station*>(q)->coquille->vue(FENETRE_POSTE);
                                      }),
                                      p);
                   }),
                   &s);
}

// Window end: the display's rules first, then the opening window goes with the till.
void fenetre_detruite(Station& s, const std::string& libelle) {
  afficheur_fenetre_detruite(*s.coquille, libelle);
  if (libelle == FENETRE_POSTE && s.coquille->existe(FENETRE_DEMARRAGE)) (void)s.coquille->detruire(FENETRE_DEMARRAGE);
}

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

void installer_services(Station& s) {
  s.services.liens_de_lancement = [&s] { return s.liens_de_lancement; };
  s.services.redemarrer = [&s] {
    s.redemarrage = true;
    g_application_quit(G_APPLICATION(s.application));
  };
  s.services.notifier = [&s](const std::string& titre, const std::string& corps) {
    gtk::Objet<GNotification> n(g_notification_new(titre.c_str()));
    g_notification_set_body(n.get(), corps.c_str());
    g_application_send_notification(G_APPLICATION(s.application), nullptr, n.get());
  };
}

// Data folder, base (never fatal), the station's folders.
Resultat<void> preparer_donnees(Station& s) {
  auto preparation = preparer_poste();
  if (!preparation) return std::unexpected(preparation.error());
  s.preparation = std::move(*preparation);
  return {};
}

// The first copy is taken at once, beside the rest of the start-up.
void lancer_copies(Station& s) { s.copies = std::make_unique<CopiesAutomatiques>(*s.preparation.base); }

// The one-time purge of the web view's old session storage, before any page loads.
void purger_stockage_de_session(const Station& s) {
  const auto& local = s.preparation.dossier_local;
  if (local && purger_ancien_stockage(s.preparation.dossier_coffre, chemin_ancien_stockage(*local))) {
    journal::info("ancien stockage de session de la WebView purgé");
  }
}

// The web view profile, the bridge's services and the windows' owner.
void creer_coquille(Station& s) {
  s.contexte_web = creer_contexte_web(s.preparation.dossier_local);
  installer_services(s);
  const bool automatisation = automatisation_demandee();
  s.coquille = std::make_unique<CoquilleGtk>(CoquilleGtk::Options{
      s.application, s.contexte_web.get(), &s.services, automatisation ? FENETRE_POSTE : "",
      [&s](const std::string& libelle) { fenetre_detruite(s, libelle); }});
  if (automatisation) permettre_automatisation(s);
  s.ouverture = std::make_unique<EcranOuverture>(*s.coquille);
}

// The commands' context (the vault folder is part of it), the worker pools and the dispatcher the
// bridge hands calls to.
void brancher_commandes(Station& s) {
  s.contexte = std::make_unique<Contexte>(Contexte{*s.preparation.base, s.preparation.dossier_donnees,
                                                   s.preparation.dossier_coffre, s.preparation.dossier_local,
                                                   s.coquille.get(), s.ouverture.get()});
  s.executeurs = std::make_unique<Executeurs>([](Executeurs::Tache t) { pont::sur_principal(std::move(t)); }, 4, 2);
  s.repartiteur = std::make_unique<Repartiteur>(*s.contexte, *s.executeurs);
  s.services.repartiteur = s.repartiteur.get();
  s.services.coquille = s.coquille.get();
}

// The opening window first, then the till window with its theme's background.
Resultat<void> ouvrir_fenetres(Station& s) {
  s.ouverture->ouvrir();
  if (auto r = s.coquille->creer(reglages_fenetre_poste()); !r) return std::unexpected(r.error());
  appliquer_fond(*s.coquille, FENETRE_POSTE);
  journal::alerte("mémoire des mots de passe non activée : {}",
                  "WebKitGTK n'offre pas de mémoire des mots de passe");
  return {};
}

// The setup hook. Runs on the main thread before any window exists.
Resultat<void> preparer(Station& s) {
  journal::info("démarrage du poste {} ({})", POSTE_VERSION, ARCHITECTURE);
  if (auto r = preparer_donnees(s); !r) return r;
  lancer_copies(s);
  purger_stockage_de_session(s);
  creer_coquille(s);
  brancher_commandes(s);
  return ouvrir_fenetres(s);
}

// A later launch: its quillmark: URLs go to the till, then the right window gets the focus.
void seconde_instance(Station& s, const std::vector<std::string>& liens) {
  if (!liens.empty()) (void)s.coquille->emettre(FENETRE_POSTE, EVENEMENT_LIEN, Json(liens));
  if (!s.ouverture->poste_montre() && s.coquille->existe(FENETRE_DEMARRAGE)) {
    (void)s.coquille->focaliser(FENETRE_DEMARRAGE);
  } else if (s.coquille->existe(FENETRE_POSTE)) {
    (void)s.coquille->restaurer(FENETRE_POSTE);
    (void)s.coquille->focaliser(FENETRE_POSTE);
  }
}

int sur_ligne_de_commande(GApplication*, GApplicationCommandLine* ligne, gpointer p) {
  Station& s = *static_cast<Station*>(p);
  auto liens = liens_quillmark(ligne);
  if (s.preparee) {
    seconde_instance(s, liens);
    return EXIT_SUCCESS;
  }
  s.preparee = true;
  s.liens_de_lancement = std::move(liens);
  if (auto r = preparer(s); !r) {
    g_application_command_line_printerr(ligne, "échec du démarrage du poste Quillmark : %s\n", r.error().c_str());
    if (s.coquille) {
      for (const char* l : {FENETRE_AFFICHEUR, FENETRE_DEMARRAGE, FENETRE_POSTE}) (void)s.coquille->detruire(l);
    }
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace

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
  auto* s = new Station();  // process lifetime, see Station
  // Single instance: the application's bus name, before anything else starts. Deep links
  // (quillmark: URLs, the .desktop file's x-scheme-handler) arrive as its command-line arguments.
  s->application = gtk_application_new(IDENTIFIANT_APPLICATION_BUS, G_APPLICATION_HANDLES_COMMAND_LINE);
  if (auto r = journal::installer_journal_du_poste(journal::Sortie::Standard); !r) {
    journal::alerte("fichier du journal indisponible : {}", r.error());
  }
  // Process control, the opener and notifications are served by the bridge.
  g_signal_connect(s->application, "command-line", G_CALLBACK(sur_ligne_de_commande), s);
  const int statut = g_application_run(G_APPLICATION(s->application), argc, argv);
  if (s->coquille) s->coquille->arreter();
  if (s->redemarrage) {
    execv("/proc/self/exe", argv);
    std::cerr << "redémarrage du poste impossible\n";
    return EXIT_FAILURE;
  }
  return statut;
}

}  // namespace poste
