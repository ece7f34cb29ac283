// Logging: the line format and levels, the file and its rotation, the interface's entry point; the
// log export: header, file order, the "aucun journal" text, the token mask, the log files left
// unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "exports/journaux.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "station/journal.hpp"
#include "support/poste_essai.hpp"

namespace journal = poste::journal;

namespace {

const std::string EN_TETE = std::string("Quillmark Poste ") + POSTE_VERSION +
                            " — journaux exportés pour le support\nLinux, x86_64\n";

class Journal : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(journal::installer_journal(journal::Sortie::ErreurStandard, logs())); }
  void TearDown() override { journal::installer_journal(journal::Sortie::ErreurStandard); }
  std::filesystem::path logs() const { return racine_ / "logs"; }
  std::string fichier() const { return essai::lire_fichier(logs() / "poste.log"); }

  essai::DossierTemporaire racine_;
};

TEST_F(Journal, FormatDesLignesNiveauxEtCibles) {
  journal::ecrire(journal::Niveau::Info, journal::Cible::Lib, "base locale ouverte");
  journal::ecrire(journal::Niveau::Alerte, journal::Cible::Demarrage, "écran d'ouverture en retard");
  journal::ecrire(journal::Niveau::Erreur, journal::Cible::Afficheur, "écran introuvable : DP-1");
  journal::ecrire(journal::Niveau::Debug, journal::Cible::Lib, "détail invisible");
  journal::ecrire(journal::Niveau::Trace, journal::Cible::Lib, "trace invisible");
  journal::ecrire_interface("erreur", "poste.js:12", "synchronisation impossible");
  journal::ecrire_interface("alerte", "", "réseau lent");
  journal::ecrire_interface("debug", "[x] y", "ligne de l'interface");

  const std::regex ligne(R"(\[(\d{4})-(\d{2})-(\d{2})\]\[(\d{2}):(\d{2}):(\d{2})\]\[([^\]]+)\]\[([A-Z]+)\] (.*))");
  std::vector<std::pair<std::string, std::string>> vus;  // (target, level + message)
  std::istringstream flux(fichier());
  const auto t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&t, &utc);
  for (std::string l; std::getline(flux, l);) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(l, m, ligne)) << l;
    EXPECT_EQ(std::stoi(m[1]), utc.tm_year + 1900);  // UTC date, not local
    vus.emplace_back(m[7], m[8].str() + " " + m[9].str());
  }
  const std::vector<std::pair<std::string, std::string>> attendus = {
      {"quillmark_poste_lib", "INFO base locale ouverte"},
      {"quillmark_poste_lib::demarrage", "WARN écran d'ouverture en retard"},
      {"quillmark_poste_lib::afficheur", "ERROR écran introuvable : DP-1"},
      {"webview:poste.js:12", "ERROR synchronisation impossible"},
      {"webview", "WARN réseau lent"},
      {"webview:xy", "INFO ligne de l'interface"},
  };
  EXPECT_EQ(vus, attendus);
}

TEST_F(Journal, RotationAUnMillionDOctetsEnGardantCinq) {
  const std::string message(999, 'x');
  for (int i = 0; i < 7500; ++i) journal::info("ligne {} {}", i, message);
  std::vector<std::string> noms;
  for (const auto& e : std::filesystem::directory_iterator(logs())) {
    noms.push_back(e.path().filename().string());
    EXPECT_LE(e.file_size(), journal::TAILLE_MAX_JOURNAL) << e.path();
  }
  std::ranges::sort(noms);
  EXPECT_EQ(noms, (std::vector<std::string>{"poste.1.log", "poste.2.log", "poste.3.log", "poste.4.log", "poste.5.log",
                                            "poste.log"}));
  EXPECT_NE(fichier().find("ligne 7499 "), std::string::npos);
  EXPECT_EQ(essai::lire_fichier(logs() / "poste.5.log").find("ligne 0 "), std::string::npos);  // the oldest went
}

TEST(InstallationDuJournal, DossierLocalDuPosteEtEchec) {
  essai::DossierTemporaire racine;
  ::setenv("XDG_STATE_HOME", racine.chemin().c_str(), 1);
  ASSERT_TRUE(journal::installer_journal_du_poste(journal::Sortie::ErreurStandard));
  journal::info("poste démarré");
  EXPECT_NE(essai::lire_fichier(racine / "quillmark.poste" / "logs" / "poste.log").find("[INFO] poste démarré\n"),
            std::string::npos);

  essai::ecrire_fichier(racine / "fichier", "x");
  auto r = journal::installer_journal(journal::Sortie::ErreurStandard, racine / "fichier" / "logs");
  EXPECT_EQ(r, poste::echec(std::error_code(ENOTDIR, std::system_category()).message()));
  journal::info("console seulement");  // still written, to the console
  journal::installer_journal(journal::Sortie::ErreurStandard);
}

TEST(MasqueDesJetons, Cas) {
  const std::string jeton = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
  struct Cas {
    std::string entree, sortie;
  };
  const Cas cas[] = {
      {"jeton " + jeton + " fin", "jeton [jeton masqué] fin"},
      {"Bearer " + jeton + "\n" + jeton, "Bearer [jeton masqué]\n[jeton masqué]"},
      {"eyJabcdefghijklmnop.q.r", "[jeton masqué]"},                 // 23 bytes, two dots
      {"eyJabcdefghijklmn.o.", "eyJabcdefghijklmn.o."},             // 20 bytes
      {"eyJabcdefghijklmnopqrstuvw.xyz", "eyJabcdefghijklmnopqrstuvw.xyz"},  // one dot
      {"eyJ", "eyJ"},
      {"(eyJabcdefghijklmnop.q.r)", "([jeton masqué])"},
      {"aeyJabcdefghijklmnop.q.r", "a[jeton masqué]"},
      {"é eyJ-_.abcdefghijklmnop.q é", "é [jeton masqué] é"},
  };
  for (const auto& c : cas) EXPECT_EQ(poste::masquer_jetons(c.entree), c.sortie) << c.entree;
}

TEST(ExportDesJournaux, SansJournal) {
  essai::DossierTemporaire racine;
  const std::string attendu = EN_TETE + "\n(aucun journal sur ce poste)\n";
  EXPECT_EQ(poste::texte_export_journaux(racine / "absent"), attendu);
  std::filesystem::create_directories(racine / "logs");
  essai::ecrire_fichier(racine / "logs" / "poste.LOG", "majuscules");
  essai::ecrire_fichier(racine / "logs" / "poste.log.txt", "autre extension");
  std::filesystem::create_directories(racine / "logs" / "dossier");
  EXPECT_EQ(poste::texte_export_journaux(racine / "logs"), attendu);
}

TEST(ExportDesJournaux, OrdreMasqueEtFichiersIntacts) {
  essai::DossierTemporaire racine;
  const auto logs = racine / "logs";
  std::filesystem::create_directories(logs);
  const std::string jeton = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl";
  const std::string courant = "[2025-03-14][09:30:05][quillmark_poste_lib][INFO] jeton " + jeton + "\n";
  essai::ecrire_fichier(logs / "poste.log", courant);
  essai::ecrire_fichier(logs / "poste.2.log", "plus ancien\n");
  essai::ecrire_fichier(logs / "poste.1.log", "moins ancien \xff\xfe fin\n");
  const auto t = std::filesystem::file_time_type::clock::now();
  std::filesystem::last_write_time(logs / "poste.2.log", t - std::chrono::hours(2));
  std::filesystem::last_write_time(logs / "poste.1.log", t - std::chrono::hours(1));
  std::filesystem::last_write_time(logs / "poste.log", t);

  const auto destination = racine / "Téléchargements" / "support";
  auto chemin = poste::exporter_journaux(logs, destination, 1741944605);
  ASSERT_TRUE(chemin) << chemin.error();
  EXPECT_EQ(*chemin, destination / "quillmark-poste-journaux-20250314-093005.txt");
  EXPECT_EQ(essai::lire_fichier(*chemin),
            EN_TETE + "\n===== poste.2.log =====\nplus ancien\n" +
                "\n===== poste.1.log =====\nmoins ancien \xEF\xBF\xBD\xEF\xBF\xBD fin\n" +
                "\n===== poste.log =====\n[2025-03-14][09:30:05][quillmark_poste_lib][INFO] jeton [jeton masqué]\n");
  EXPECT_EQ(essai::lire_fichier(logs / "poste.log"), courant);

  // Same second: the second export gets the next number and the first stays as it was.
  const std::string premier = essai::lire_fichier(*chemin);
  essai::ecrire_fichier(logs / "poste.log", "suivant\n");
  const auto second = destination / "quillmark-poste-journaux-20250314-093005-2.txt";
  ASSERT_EQ(poste::exporter_journaux(logs, destination, 1741944605), second);
  EXPECT_NE(essai::lire_fichier(second).find("suivant"), std::string::npos);
  EXPECT_EQ(essai::lire_fichier(*chemin), premier);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(destination), std::filesystem::directory_iterator()), 2);
}

TEST(ExportDesJournaux, Echecs) {
  essai::DossierTemporaire racine;
  const auto logs = racine / "logs";
  std::filesystem::create_directories(logs / "coince.log");  // a .log that cannot be read as a file
  auto illisible = poste::texte_export_journaux(logs);
  ASSERT_FALSE(illisible);
  EXPECT_TRUE(illisible.error().starts_with("Journal illisible (coince.log) : ")) << illisible.error();
  std::filesystem::remove(logs / "coince.log");

  essai::ecrire_fichier(racine / "fichier", "x");
  auto dossier = poste::exporter_journaux(logs, racine / "fichier" / "sous", 0);
  EXPECT_EQ(dossier, poste::echec("Dossier d'export inaccessible : " +
                                  std::error_code(ENOTDIR, std::system_category()).message()));
  auto ecriture = poste::exporter_journaux(logs, "/proc/self", 0);
  ASSERT_FALSE(ecriture);
  EXPECT_TRUE(ecriture.error().starts_with("Export des journaux non écrit : ")) << ecriture.error();
}

TEST(ExportDesJournaux, CommandeParPosteCommande) {
  essai::DossierTemporaire racine;
  std::filesystem::create_directories(racine / "config");
  std::filesystem::create_directories(racine / "state" / "quillmark.poste" / "logs");
  essai::ecrire_fichier(racine / "state" / "quillmark.poste" / "logs" / "poste.log", "une ligne\n");
  essai::ecrire_fichier(racine / "config" / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  auto r = essai::lancer_poste_commande(racine.chemin(), {"--journal", "journaux_exporter"});
  ASSERT_EQ(r.code, 0) << r.erreur;
  const std::filesystem::path chemin = poste::Json::parse(r.sortie).get<std::string>();
  EXPECT_EQ(chemin.parent_path(), racine / "Documents");
  EXPECT_EQ(essai::lire_fichier(chemin), EN_TETE + "\n===== poste.log =====\nune ligne\n");
  EXPECT_NE(r.erreur.find("[INFO] journaux exportés vers " + chemin.string()), std::string::npos) << r.erreur;

  std::filesystem::remove(racine / "config" / "user-dirs.dirs");
  auto inconnu = essai::lancer_poste_commande(racine.chemin(), {"journaux_exporter"});
  EXPECT_EQ(inconnu.code, 1);
  EXPECT_EQ(inconnu.erreur, std::string(poste::plateforme::MSG_SANS_DOSSIER_SAUVEGARDE) + "\n");
}

}  // namespace
