// An update in the real station window: the station sees a higher version on the local update
// server, announces it, installs it from the settings after the confirmation and restarts into it
// (the launcher runs the installed copy), with its queued sale still there. The "higher version"
// is this build's own executable with its version text raised, packed and signed by the maker's
// script with the repository's test key.
#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>

#include "support/poste_essai.hpp"
#include "support/serveur_maj.hpp"
#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string PROPRIETAIRE_ID = "00000001-0000-4000-8000-000000000001";

// The same executable answering `nouvelle` (same length) wherever it says its own version.
void copier_en_version(const fs::path& source, const fs::path& copie, const std::string& nouvelle) {
  std::string octets = lire_fichier(source);
  const std::string ancienne = POSTE_VERSION;
  ASSERT_EQ(ancienne.size(), nouvelle.size());
  int remplacees = 0;
  for (auto i = octets.find(ancienne); i != std::string::npos; i = octets.find(ancienne, i + 1)) {
    octets.replace(i, ancienne.size(), nouvelle);
    ++remplacees;
  }
  ASSERT_GT(remplacees, 0);
  ecrire_fichier(copie, octets);
  fs::permissions(copie, fs::perms::owner_all);
}

poste::Json invoquer(SessionWebDriver& s, const std::string& commande, const poste::Json& arguments) {
  return s.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "window.__QUILLMARK__.invoke(arguments[0], arguments[1])"
      "  .then((v) => fini({ valeur: v }), (e) => fini({ erreur: String(e) }));",
      poste::Json::array({commande, arguments}));
}

// The pid of a running process whose executable is `chemin`.
std::optional<int> processus_de(const fs::path& chemin) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc", ec)) {
    const auto nom = e.path().filename().string();
    if (nom.empty() || !std::isdigit(static_cast<unsigned char>(nom[0]))) continue;
    auto exe = fs::read_symlink(e.path() / "exe", ec);
    if (!ec && exe == chemin) return std::stoi(nom);
  }
  return std::nullopt;
}

TEST(MiseAJour, InstalleDepuisLesReglagesEtRedemarreDansLaNouvelleVersionAvecSesVentes) {
  const auto port = port_service_de_la_construction();
  if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
  ServiceEssai service(*port);
  DossierTemporaire racine;
  std::string nouvelle = POSTE_VERSION;
  nouvelle[0] = '9';

  // The release: this build raised to `nouvelle`, on the local update server.
  const auto publie = racine / "publie";
  fs::create_directories(racine / "fabrique");
  ASSERT_NO_FATAL_FAILURE(copier_en_version(std::getenv("QUILLMARK_POSTE"), racine / "fabrique" / "quillmark-poste", nouvelle));
  ServeurMaj serveur(publie);
  publier_version(racine / "fabrique" / "quillmark-poste", serveur.adresse(), publie, "Encaissement plus rapide.");
  ::setenv("QUILLMARK_POSTE_MAJ_URL", serveur.adresse().c_str(), 1);

  PiloteWebDriver pilote(racine.chemin());
  auto s = pilote.ouvrir_session(std::getenv("QUILLMARK_POSTE"), {});
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  s.saisir("//input[@type='email']", "proprietaire@maquis-essai.cm");
  s.saisir("//input[@type='password']", "Baobab-Proprio-1");
  s.cliquer(bouton("Se connecter"));
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();

  // A sale waiting on the station.
  const poste::Json portee = {{"userId", PROPRIETAIRE_ID}, {"espace", "personnel"}};
  const auto r = invoquer(s, "file_ajouter", {{"portee", portee}, {"vente", vente_en_file("essai-maj-1")}});
  ASSERT_TRUE(r.contains("valeur")) << r.dump();

  // The automatic check 8 s after the start finds the release; the top bar offers it.
  ASSERT_TRUE(s.attendre_texte("Mise à jour " + nouvelle + " disponible", 40s)) << s.texte();
  s.cliquer(bouton("Mise à jour " + nouvelle));
  ASSERT_TRUE(s.attendre_texte("Version " + nouvelle + " disponible")) << s.texte();
  EXPECT_TRUE(s.attendre_texte("Version " + std::string(POSTE_VERSION)));
  EXPECT_TRUE(s.attendre_texte("Encaissement plus rapide."));
  s.cliquer(bouton("Installer et redémarrer"));
  ASSERT_TRUE(s.attendre_texte("1 vente en attente de synchronisation reste sur la machine et partira au retour du réseau."))
      << s.texte();
  s.cliquer(bouton("Installer maintenant"));

  // The station restarts into the installed copy.
  const auto installee = racine / "donnees" / "quillmark-poste" / "versions" / nouvelle / "quillmark-poste";
  const auto journal = racine / "etat" / "quillmark.poste" / "logs" / "poste.log";
  const std::string demarrage = "démarrage du poste " + nouvelle;
  ASSERT_TRUE(attendre([&] { return lire_fichier(journal).find(demarrage) != std::string::npos; }, 90s))
      << lire_fichier(journal);
  const auto pid = processus_de(installee);
  EXPECT_TRUE(pid) << "the installed version is not the running station";

  // Its queued sale is still there.
  const auto commande = "XDG_DATA_HOME='" + (racine / "donnees").string() + "' XDG_STATE_HOME='" +
                        (racine / "etat-commande").string() + "' XDG_CONFIG_HOME='" + (racine / "config").string() +
                        "' '" + POSTE_COMMANDE_EXE + "' file_lire '" + poste::Json{{"portee", portee}}.dump() + "'";
  EXPECT_NE(sortie_de(commande).find("essai-maj-1"), std::string::npos) << sortie_de(commande);

  if (pid) ::kill(*pid, SIGTERM);
  ::unsetenv("QUILLMARK_POSTE_MAJ_URL");
}

}  // namespace
