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

// The same executable answering `nouvelle` wherever it says its own version. `nouvelle` differs
// from the version in its first character only: the compiler also writes the short literal as
// two immediates ("0.1." then "15" a few bytes later), which are patched too.
void copier_en_version(const fs::path& source, const fs::path& copie, const std::string& nouvelle) {
  std::string octets = lire_fichier(source);
  const std::string ancienne = POSTE_VERSION;
  ASSERT_EQ(ancienne.size(), nouvelle.size());
  ASSERT_EQ(ancienne.substr(1), nouvelle.substr(1));
  const auto tete = ancienne.substr(0, 4);
  const auto queue = ancienne.substr(4);
  int remplacees = 0;
  for (auto i = octets.find(tete); i != std::string::npos; i = octets.find(tete, i + 1)) {
    if (octets.compare(i, ancienne.size(), ancienne) == 0 ||
        octets.substr(i + tete.size(), 16).find(queue) != std::string::npos) {
      octets[i] = nouvelle[0];
      ++remplacees;
    }
  }
  ASSERT_GT(remplacees, 0);
  ecrire_fichier(copie, octets);
  fs::permissions(copie, fs::perms::owner_all);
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

class MiseAJour : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    service_.emplace(*port);
    nouvelle_[0] = '9';
    // The release: this build raised to `nouvelle_`, on the local update server.
    fs::create_directories(racine_ / "fabrique");
    ASSERT_NO_FATAL_FAILURE(copier_en_version(station(), racine_ / "fabrique" / "quillmark-poste", nouvelle_));
    serveur_.emplace(publie_);
    publier_version(racine_ / "fabrique" / "quillmark-poste", serveur_->adresse(), publie_, "Encaissement plus rapide.");
    ::setenv("QUILLMARK_POSTE_MAJ_URL", serveur_->adresse().c_str(), 1);
    pilote_.emplace(racine_.chemin());
  }
  void TearDown() override {
    // The restarted station is no longer the driver's: it is stopped here.
    if (auto pid = processus_de(installee())) {
      ::kill(*pid, SIGTERM);
      attendre([&] { return !processus_de(installee()); }, 15s);
    }
    ::unsetenv("QUILLMARK_POSTE_MAJ_URL");
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }
  fs::path installee() const { return racine_ / "donnees" / "quillmark-poste" / "versions" / nouvelle_ / "quillmark-poste"; }
  std::string journal() const { return lire_fichier(racine_ / "etat" / "quillmark.poste" / "logs" / "poste.log"); }

  SessionWebDriver ouvrir_et_se_connecter() {
    auto s = pilote_->ouvrir_session(station(), {});
    EXPECT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
    se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
    return s;
  }

  // The station restarted into the installed copy (its start line in the log, its process).
  void attendre_redemarrage_dans_la_nouvelle_version() {
    const std::string demarrage = "démarrage du poste " + nouvelle_;
    ASSERT_TRUE(attendre([&] { return journal().find(demarrage) != std::string::npos; }, 90s)) << journal();
    EXPECT_TRUE(attendre([&] { return processus_de(installee()).has_value(); }, 10s))
        << "the installed version is not the running station";
  }

  std::string file_lue() const {
    return sortie_de("XDG_DATA_HOME='" + (racine_ / "donnees").string() + "' XDG_STATE_HOME='" +
                     (racine_ / "etat-commande").string() + "' XDG_CONFIG_HOME='" + (racine_ / "config").string() +
                     "' '" + POSTE_COMMANDE_EXE + "' file_lire '" + poste::Json{{"portee", portee_}}.dump() + "'");
  }

  DossierTemporaire racine_;
  fs::path publie_ = racine_ / "publie";
  std::string nouvelle_ = POSTE_VERSION;
  const poste::Json portee_ = {{"userId", PROPRIETAIRE_ID}, {"espace", "personnel"}};
  std::optional<ServiceEssai> service_;
  std::optional<ServeurMaj> serveur_;
  std::optional<PiloteWebDriver> pilote_;
};

// Nobody signed in yet: the sign-in screen says a version is waiting and where it installs, within
// 15 s of the station's start, and the notice leaves the sign-in form free.
TEST_F(MiseAJour, AnnonceeSurLEcranDeConnexionDansLes15Secondes) {
  auto s = pilote_->ouvrir_session(station(), {});
  const auto debut = std::chrono::steady_clock::now();
  const auto titre = "Mise à jour " + nouvelle_ + " disponible";
  ASSERT_TRUE(s.attendre_texte(titre, 15s)) << s.texte();
  EXPECT_LE(std::chrono::steady_clock::now() - debut, 15s);
  EXPECT_TRUE(s.attendre_texte("Elle s'installe depuis Réglages du poste, une fois connecté.", 1s)) << s.texte();
  EXPECT_TRUE(s.attendre_texte("Connexion au poste", 1s)) << s.texte();
  const auto libre = s.executer(R"(
    const champ = document.querySelector('input[type=email], input[autocomplete=email], input');
    if (!champ) return 'pas de champ';
    const r = champ.getBoundingClientRect();
    const touche = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return touche === champ ? 'ok' : 'couvert';)");
  EXPECT_EQ(libre, "ok");
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "connexion-maj.png");
}

TEST_F(MiseAJour, InstalleDepuisLesReglagesEtRedemarreDansLaNouvelleVersionAvecSesVentes) {
  auto s = ouvrir_et_se_connecter();
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();

  // A sale waiting on the station.
  const auto r = invoquer(s, "file_ajouter", {{"portee", portee_}, {"vente", vente_en_file("essai-maj-1")}});
  ASSERT_TRUE(r.contains("valeur")) << r.dump();

  // The automatic check 8 s after the start finds the release; the top bar offers it. (Its notice
  // lasts a few seconds and may be gone before a slow sign-in ends: the bar's button stays.)
  s.cliquer(bouton("Mise à jour " + nouvelle_), 40s);
  ASSERT_TRUE(s.attendre_texte("Version " + nouvelle_ + " disponible")) << s.texte();
  EXPECT_TRUE(s.attendre_texte("Version " + std::string(POSTE_VERSION)));
  EXPECT_TRUE(s.attendre_texte("Encaissement plus rapide."));
  s.cliquer(bouton("Installer et redémarrer"));
  ASSERT_TRUE(s.attendre_texte("1 vente en attente de synchronisation reste sur la machine et partira au retour du réseau."))
      << s.texte();
  s.cliquer(bouton("Installer maintenant"));

  ASSERT_NO_FATAL_FAILURE(attendre_redemarrage_dans_la_nouvelle_version());
  EXPECT_NE(file_lue().find("essai-maj-1"), std::string::npos) << file_lue();
}

TEST_F(MiseAJour, EchecsDitsDansLesReglagesEtLePosteGardeSaVersion) {
  auto s = ouvrir_et_se_connecter();
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();
  s.cliquer(bouton_contenant("Réglages du poste"));
  ASSERT_TRUE(s.attendre_texte("Rechercher une mise à jour")) << s.texte();

  // A manifest that is not JSON.
  const auto manifeste = publie_ / "poste" / "latest.json";
  const auto bon_manifeste = lire_fichier(manifeste);
  ecrire_fichier(manifeste, "<html>maintenance</html>");
  s.cliquer(bouton("Rechercher une mise à jour"));
  EXPECT_TRUE(s.attendre_texte("Le serveur de mises à jour a répondu, mais son manifeste est refusé (manifeste "
                               "illisible : ce n'est pas du JSON).")) << s.texte();

  // A package altered after signing.
  ecrire_fichier(manifeste, bon_manifeste);
  const auto paquet = publie_ / ("quillmark-poste-" + nouvelle_ + "-linux-x86_64.tar.gz");
  auto octets = lire_fichier(paquet);
  octets[octets.size() / 2] ^= 0x20;
  ecrire_fichier(paquet, octets);
  s.cliquer(bouton("Rechercher une mise à jour"));
  ASSERT_TRUE(s.attendre_texte("Version " + nouvelle_ + " disponible")) << s.texte();
  s.cliquer(bouton("Installer et redémarrer"));
  s.cliquer(bouton("Installer maintenant"));
  EXPECT_TRUE(s.attendre_texte("Installation interrompue : la signature ne correspond pas au paquet téléchargé. Le poste reste en version " +
                               std::string(POSTE_VERSION) + ".", 60s))
      << s.texte();

  // The update server gone.
  serveur_.reset();
  s.cliquer(bouton("Rechercher une mise à jour"));
  EXPECT_TRUE(s.attendre_texte("Serveur de mises à jour injoignable (connexion refusée).")) << s.texte();

  // Still the same station, still running its version, nothing installed.
  EXPECT_EQ(invoquer(s, "base_etat", poste::Json::object()).contains("valeur"), true);
  EXPECT_FALSE(fs::exists(racine_ / "donnees" / "quillmark-poste" / "courante"));
  EXPECT_EQ(journal().find("démarrage du poste " + nouvelle_), std::string::npos);
}

TEST_F(MiseAJour, PosteBloqueInstalleLaVersionExigeeEtNEstPlusBloque) {
  service_->admin("POST", "/pannes", {{"versionMinimale", nouvelle_}});
  auto s = ouvrir_et_se_connecter();
  ASSERT_TRUE(s.attendre_texte("Cette version du poste n'est plus acceptée.", 30s)) << s.texte();
  EXPECT_TRUE(s.attendre_texte("Installez la version " + nouvelle_ + " ou plus récente pour reprendre la caisse."));
  s.cliquer(bouton("Installer la mise à jour"));

  ASSERT_NO_FATAL_FAILURE(attendre_redemarrage_dans_la_nouvelle_version());
  // The new version checks in and is accepted: no demand after its start.
  const auto accepte = [&] {
    for (const auto& p : service_->admin("GET", "/postes")) {
      if (p.value("version", "") == nouvelle_) return true;
    }
    return false;
  };
  EXPECT_TRUE(attendre(accepte, 60s)) << service_->admin("GET", "/postes").dump();
  const auto j = journal();
  const auto debut = j.find("démarrage du poste " + nouvelle_);
  EXPECT_EQ(j.find("mise à jour exigée", debut), std::string::npos) << j.substr(debut);
}

}  // namespace
