// The GTK shell's application: GtkApplication for the single instance and deep links, the web view
// profile, the WebDriver automation session, notifications, the restart by re-executing the
// program, and the windows (CoquilleGtk) the station is handed.
#include "plateforme/application.hpp"

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "plateforme/gtk/boucle.hpp"
#include "plateforme/gtk/coquille_gtk.hpp"
#include "plateforme/gtk/gtk.hpp"
#include "plateforme/gtk/pages.hpp"
#include "plateforme/gtk/webkit.hpp"
#include "station/journal.hpp"

namespace poste {

namespace {

// Everything the running shell holds; it lives until the process exits, as the station does.
struct Application {
  CrochetsStation crochets;
  GtkApplication* application = nullptr;
  bool preparee = false;
  bool redemarrage = false;
  std::vector<std::string> liens_de_lancement;
  gtk::Objet<WebKitWebContext> contexte_web;
  pont::Services services;
  std::unique_ptr<CoquilleGtk> coquille;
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

// The web view profile: data and cache under the local folder's EBWebView, laid out as WebView2's
// (the same local folder serves both shells); a memory-only profile when the local folder is unknown.
constexpr const char* DOSSIER_PROFIL = "EBWebView";
constexpr const char* PROFIL_PAR_DEFAUT = "Default";

std::filesystem::path ancien_stockage_des_pages(const std::filesystem::path& local) {
  return local / DOSSIER_PROFIL / PROFIL_PAR_DEFAUT / "Local Storage";
}

gtk::Objet<WebKitWebContext> creer_contexte_web(const std::optional<std::filesystem::path>& local) {
  gtk::Objet<WebKitWebsiteDataManager> donnees;
  if (local) {
    const auto profil = *local / DOSSIER_PROFIL;
    const std::string base = (profil / PROFIL_PAR_DEFAUT).string();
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
void permettre_automatisation(Application& a) {
  webkit_web_context_set_automation_allowed(a.contexte_web.get(), TRUE);
  g_signal_connect(a.contexte_web.get(), "automation-started",
                   G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer p) {
                     const webkit::InfoApplication info(webkit_application_info_new());
                     webkit_application_info_set_name(info.get(), "quillmark-poste");
                     webkit_application_info_set_version(info.get(), POSTE_VERSION_MAJEURE, POSTE_VERSION_MINEURE,
                                                         POSTE_VERSION_CORRECTIVE);
                     webkit_automation_session_set_application_info(session, info.get());
                     g_signal_connect(session, "create-web-view",
                                      G_CALLBACK(+[](WebKitAutomationSession*, gpointer q) -> WebKitWebView* {
                                        return static_cast<Application*>(q)->coquille->vue(FENETRE_POSTE);
                                      }),
                                      p);
                   }),
                   &a);
}

// Whether the session bus has a notification service running, or one it starts on demand: the
// names GLib's notification backends talk to.
bool service_de_notifications(GDBusConnection* bus) {
  if (!bus) return false;
  constexpr int DELAI_MS = 1000;
  const auto appeler = [&](const char* methode, GVariant* parametres) {
    gtk::Erreur erreur;
    GError* e = nullptr;
    GVariant* r = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              methode, parametres, nullptr, G_DBUS_CALL_FLAGS_NONE, DELAI_MS, nullptr, &e);
    erreur.reset(e);
    return r;
  };
  constexpr const char* NOMS[] = {"org.freedesktop.Notifications", "org.gtk.Notifications", "org.freedesktop.portal.Desktop"};
  for (const char* nom : NOMS) {
    if (GVariant* r = appeler("NameHasOwner", g_variant_new("(s)", nom))) {
      gboolean a_un_proprietaire = FALSE;
      g_variant_get(r, "(b)", &a_un_proprietaire);
      g_variant_unref(r);
      if (a_un_proprietaire) return true;
    }
  }
  bool activable = false;
  if (GVariant* r = appeler("ListActivatableNames", nullptr)) {
    GVariantIter* noms = nullptr;
    const gchar* nom = nullptr;
    g_variant_get(r, "(as)", &noms);
    while (g_variant_iter_next(noms, "&s", &nom)) {
      for (const char* attendu : NOMS) activable = activable || std::string_view(nom) == attendu;
    }
    g_variant_iter_free(noms);
    g_variant_unref(r);
  }
  return activable;
}

// The bridge's system services: the launch links, restart, notifications, the opener, the loop.
void installer_services(Application& a) {
  a.services.liens_de_lancement = [&a] { return a.liens_de_lancement; };
  a.services.redemarrer = [&a] {
    a.redemarrage = true;
    g_application_quit(G_APPLICATION(a.application));
  };
  a.services.notifier = [&a](const std::string& titre, const std::string& corps) -> Resultat<void> {
    // GLib drops a notification without a word when no service takes it.
    if (!service_de_notifications(g_application_get_dbus_connection(G_APPLICATION(a.application)))) {
      return echec("Aucun service de notifications ne répond sur ce poste : seule la cloche garde les avis.");
    }
    gtk::Objet<GNotification> n(g_notification_new(titre.c_str()));
    g_notification_set_body(n.get(), corps.c_str());
    g_application_send_notification(G_APPLICATION(a.application), nullptr, n.get());
    return {};
  };
  a.services.ouvrir_externe = gtk::ouvrir_externe;
  a.services.sur_principal = gtk::sur_principal;
}

// The web view profile, the bridge's services and the windows' owner.
void creer_coquille(Application& a, const std::optional<std::filesystem::path>& local) {
  a.contexte_web = creer_contexte_web(local);
  installer_services(a);
  const bool automatisation = automatisation_demandee();
  a.coquille = std::make_unique<CoquilleGtk>(CoquilleGtk::Options{
      a.application, a.contexte_web.get(), &a.services, automatisation ? FENETRE_POSTE : "",
      [&a](const std::string& libelle) { a.crochets.fenetre_detruite(libelle); }});
  if (automatisation) permettre_automatisation(a);
}

Resultat<void> preparer(Application& a) {
  auto local = a.crochets.preparer();
  if (!local) return std::unexpected(local.error());
  if (*local) a.crochets.purger_ancien_stockage(ancien_stockage_des_pages(**local));
  creer_coquille(a, *local);
  if (auto r = a.crochets.ouvrir(*a.coquille, a.services); !r) return r;
  journal::alerte("mémoire des mots de passe non activée : {}", "WebKitGTK n'offre pas de mémoire des mots de passe");
  return {};
}

int sur_ligne_de_commande(GApplication*, GApplicationCommandLine* ligne, gpointer p) {
  Application& a = *static_cast<Application*>(p);
  auto liens = liens_quillmark(ligne);
  if (a.preparee) {
    a.crochets.seconde_instance(liens);
    return EXIT_SUCCESS;
  }
  a.preparee = true;
  a.liens_de_lancement = std::move(liens);
  if (auto r = preparer(a); !r) {
    g_application_command_line_printerr(ligne, "échec du démarrage du poste Quillmark : %s\n", r.error().c_str());
    if (a.coquille) {
      for (const char* l : {FENETRE_AFFICHEUR, FENETRE_DEMARRAGE, FENETRE_POSTE}) (void)a.coquille->detruire(l);
    }
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}

}  // namespace

int executer_coquille(int argc, char** argv, CrochetsStation crochets) {
  auto* a = new Application{std::move(crochets)};  // process lifetime, see Application
  // Single instance: the application's bus name, before anything else starts. Deep links
  // (quillmark: URLs, the .desktop file's x-scheme-handler) arrive as its command-line arguments.
  a->application = gtk_application_new(IDENTIFIANT_APPLICATION_BUS, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(a->application, "command-line", G_CALLBACK(sur_ligne_de_commande), a);
  const int statut = g_application_run(G_APPLICATION(a->application), argc, argv);
  if (a->coquille) a->coquille->arreter();
  if (a->redemarrage) {
    execv("/proc/self/exe", argv);
    std::cerr << "redémarrage du poste impossible\n";
    return EXIT_FAILURE;
  }
  return statut;
}

}  // namespace poste
