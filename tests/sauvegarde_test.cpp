// The backup folder, the backup file writer, the station backup's export and import, and the
// workspace backup command, on real files and real bases.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/base.hpp"
#include "exports/ecriture.hpp"
#include "exports/sauvegarde.hpp"
#include "plateforme/dossiers_utilisateur.hpp"
#include "support/poste_essai.hpp"

using poste::Json;

namespace {

// The two identifiers differ in letter case on purpose of use: the export test expects
// ORGANISATION back in capitals, exactly as it was stored, so nothing on the way may normalise the
// case.
const std::string UTILISATEUR = "0b8f5c3e-1d2a-4c6b-9e7f-112233445566";
const std::string ORGANISATION = "7D9E1F20-3A4B-4C5D-8E6F-A1B2C3D4E5F6";

// The user's folders live under a temporary HOME with its own user-dirs.dirs.
class DossiersUtilisateur : public ::testing::Test {
 protected:
  // HOME and XDG_CONFIG_HOME are set for the whole process, so a station built in a test body,
  // after SetUp, already sees them. The download folder itself is not created here; tests that
  // need it beforehand create it, and the others leave that to the writer.
  void SetUp() override {
    ::setenv("HOME", racine_.chemin().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (racine_ / "config").c_str(), 1);
    std::filesystem::create_directories(racine_ / "config");
    // $HOME stays literal in the text: expanding it is the job of the code under test. The
    // accented folder name also takes a non-ASCII path through the tests.
    dossiers("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
  }
  // Tests call this again halfway through to change the folders, which works only because the
  // lookup reads the file afresh on each call.
  void dossiers(const std::string& texte) { essai::ecrire_fichier(racine_ / "config" / "user-dirs.dirs", texte); }
  std::filesystem::path telechargements() const { return racine_ / "Téléchargements"; }

  essai::DossierTemporaire racine_;
};

// directory_iterator gives no guaranteed order, so the names are sorted to let two listings be
// compared with ==. Subfolders are listed too, and a missing folder throws.
std::vector<std::string> noms_dans(const std::filesystem::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : std::filesystem::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
  std::ranges::sort(noms);
  return noms;
}

// The status given here is the one inside the sale's JSON. It is separate from the status column,
// which mettre_en_file receives as its own argument, so a test wanting both to agree must pass it
// twice.
Json vente(const std::string& reference, const std::string& statut = "en_attente") {
  return Json{{"reference", reference}, {"creeLe", "2025-03-14T09:30:05.000Z"}, {"statut", statut},
              {"lignes", Json::array({Json{{"produit", "café"}, {"prix", 12.50}}})}, {"total", 12.5}};
}

// Writes the row directly, without going through a command, so a test can start from any status,
// including synchronisee. A failed ASSERT_TRUE leaves only this helper, and the calling test
// carries on.
void mettre_en_file(essai::PosteEssai& p, const Json& v, const std::string& statut) {
  auto r = poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    auto q = c.preparer(
        "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'x', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))");
    // The sale must hold both reference and creeLe as strings, because they are read through a
    // const object, where a missing key is not created. The whole sale is also stored as text in
    // vente_json.
    q->lier(1, v["reference"].get<std::string>()).lier(2, UTILISATEUR).lier(3, ORGANISATION);
    q->lier(4, v["creeLe"].get<std::string>()).lier(5, statut).lier(6, v.dump());
    if (!q->executer()) return poste::echec("insertion");
    return {};
  });
  ASSERT_TRUE(r) << r.error();
}

// The text is stored as given, with no validation, so the caller decides its exact members and
// their order.
void enregistrer_reglages(essai::PosteEssai& p, const std::string& texte) {
  auto r = poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    auto q = c.preparer("INSERT OR REPLACE INTO reglages_poste (cle, valeur_json, maj_le) VALUES ('impression', ?1, 'x')");
    q->lier(1, texte);
    if (!q->executer()) return poste::echec("insertion");
    return {};
  });
  ASSERT_TRUE(r) << r.error();
}

struct LigneFile {
  std::string reference, statut, vente_json;
};
// Sorting by reference makes positions predictable: after importing B-2 and A-1, index 1 is B-2. A
// failed read comes back as an empty list, which is why callers assert the size before indexing.
std::vector<LigneFile> file_de(essai::PosteEssai& p) {
  auto r = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<std::vector<LigneFile>> {
    auto q = c.preparer("SELECT reference, statut, vente_json FROM ventes ORDER BY reference");
    std::vector<LigneFile> lignes;
    while (*q->pas()) lignes.push_back({q->texte(0), q->texte(1), q->texte(2)});
    return lignes;
  });
  return r ? *r : std::vector<LigneFile>{};
}

// An empty result means either that no print settings are stored or that the read failed; the
// caller cannot tell the two apart.
std::optional<std::string> reglages_de(essai::PosteEssai& p) {
  auto r = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<std::optional<std::string>> {
    auto q = c.preparer("SELECT valeur_json FROM reglages_poste WHERE cle = 'impression'");
    if (!*q->pas()) return std::nullopt;
    return q->texte(0);
  });
  return r ? *r : std::nullopt;
}

// Builds a backup by hand with the same top-level members as an exported file, so import tests can
// hold entries that an export would not produce. By default the settings object is empty, which
// means no print settings to take over.
Json document(Json ventes, Json reglages = Json::object()) {
  return Json{{"exporteLe", "20250314-093005"}, {"format", "quillmark-poste"}, {"poste", "0.1.15"},
              {"reglages", std::move(reglages)}, {"ventes", std::move(ventes)}, {"version", 1}};
}

// The entry's status is copied from the sale, or is en_attente when the sale has none, as with the
// sale reduced to its reference in the refusal cases. The user can be replaced to build an invalid
// scope.
Json entree(const Json& v, const std::string& user = UTILISATEUR, const std::string& espace = "personnel") {
  return Json{{"espace", espace}, {"statut", v.value("statut", "en_attente")}, {"userId", user}, {"vente", v}};
}

// bonsAuto and routesBons are left out here, yet the round trip test expects both in the settings
// stored at the end, as false and an empty list. Settings with only these five members must
// therefore remain importable.
const Json REGLAGES_VALIDES = Json{{"imprimante", "Caisse"}, {"largeur", 58}, {"couper", true},
                                   {"impressionAuto", false}, {"tiroirEspeces", true}};

// Works on a copy, so REGLAGES_VALIDES stays intact from one case to the next. The key is added if
// absent ("inconnu") and overwritten if present (largeur going from 58 to 76).
Json avec(Json objet, const std::string& cle, Json valeur) {
  objet[cle] = std::move(valeur);
  return objet;
}

// ----- backup folder

TEST_F(DossiersUtilisateur, TelechargementsSinonDocumentsSinonInconnu) {
  // With both folders declared, downloads win over documents. The fixture has not created the
  // folder, so the answer comes from the configuration and not from what exists on disk.
  EXPECT_EQ(poste::plateforme::dossier_sauvegarde(), telechargements());
  dossiers("# rien\nXDG_DOWNLOAD_DIR=\"$HOME/\"\nXDG_DOCUMENTS_DIR=\"/srv/docs\"\n");  // $HOME alone: disabled
  EXPECT_EQ(poste::plateforme::dossier_sauvegarde(), std::filesystem::path("/srv/docs"));
  // A relative path counts as no folder at all, and the desktop is not a fallback. With no
  // documents entry left either, the lookup fails.
  dossiers("XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"relatif\"\n");
  EXPECT_EQ(poste::plateforme::dossier_sauvegarde(), poste::echec(poste::plateforme::MSG_SANS_DOSSIER_SAUVEGARDE));
  // A missing configuration file gives the same error as a file with no usable entry; no default
  // folder is made up.
  std::filesystem::remove(racine_ / "config" / "user-dirs.dirs");
  EXPECT_EQ(poste::plateforme::dossier_sauvegarde(), poste::echec(poste::plateforme::MSG_SANS_DOSSIER_SAUVEGARDE));
}

// ----- writer

TEST_F(DossiersUtilisateur, EcrivainNumeroteSansJamaisRemplacer) {
  const auto d = telechargements();
  // The folder does not exist yet, so this first call also has to create it. The returned path is
  // the name really used, which matters once numbering starts.
  EXPECT_EQ(poste::ecrire_sauvegarde(d, "quillmark-sauvegarde-2025-03-14.json", ".json", "un"),
            d / "quillmark-sauvegarde-2025-03-14.json");
  // Numbering starts at 2 and goes before the extension, so the result is still a .json file.
  EXPECT_EQ(poste::ecrire_sauvegarde(d, "quillmark-sauvegarde-2025-03-14.json", ".json", "deux"),
            d / "quillmark-sauvegarde-2025-03-14-2.json");
  std::filesystem::create_directory(d / "quillmark-sauvegarde-2025-03-14-3.json");  // a folder takes the name too
  // Numbers 1 to 3 are taken, the third by the folder, so the file gets 4. Empty content is
  // accepted and gives a file of zero bytes.
  EXPECT_EQ(poste::ecrire_sauvegarde(d, "quillmark-sauvegarde-2025-03-14.json", ".json", ""),
            d / "quillmark-sauvegarde-2025-03-14-4.json");
  EXPECT_EQ(essai::lire_fichier(d / "quillmark-sauvegarde-2025-03-14.json"), "un");
  EXPECT_EQ(essai::lire_fichier(d / "quillmark-sauvegarde-2025-03-14-2.json"), "deux");
  EXPECT_EQ(std::filesystem::file_size(d / "quillmark-sauvegarde-2025-03-14-4.json"), 0u);
  // Four entries: the three files written and the folder created by the test.
  EXPECT_EQ(noms_dans(d).size(), 4u);  // no temporary file left
}

TEST_F(DossiersUtilisateur, EcrivainRefuseLesNomsHorsRegle) {
  const auto d = telechargements();
  // Two messages are expected because the extension is judged first and by exact case:
  // "sauvegarde.JSON" fails there. ".json" passes that step and is then refused for its empty
  // stem, while "a.b.json" is refused for the dot within the stem.
  struct Cas {
    std::string nom, message;
  };
  const std::string refuse = "nom de fichier refusé";
  const Cas cas[] = {
      {"sauvegarde.JSON", "nom de fichier refusé (extension .json attendue)"},
      {"sauvegarde.txt", "nom de fichier refusé (extension .json attendue)"},
      {".json", refuse},
      {"../sauvegarde.json", refuse},
      {"..json", refuse},
      {"a/b.json", refuse},
      {"a\\b.json", refuse},
      {"ma sauvegarde.json", refuse},
      {"sauvegardé.json", refuse},
      {"a.b.json", refuse},
      {std::string(81, 'a') + ".json", refuse},
  };
  for (const auto& c : cas) EXPECT_EQ(poste::ecrire_sauvegarde(d, c.nom, ".json", "x"), poste::echec(c.message)) << c.nom;
  // The limit of 80 characters applies to the stem alone: 80 letters plus ".json" make 85
  // characters and pass, while 81 letters were refused above.
  EXPECT_TRUE(poste::ecrire_sauvegarde(d, std::string(80, 'a') + ".json", ".json", "x"));
  EXPECT_EQ(noms_dans(d).size(), 1u);
  // This is where "../sauvegarde.json" would have landed, one level above the download folder. The
  // count on the previous line cannot see it.
  EXPECT_FALSE(std::filesystem::exists(racine_ / "sauvegarde.json"));
}

TEST_F(DossiersUtilisateur, EcrivainEchecs) {
  // The folder cannot be created: its parent is a file. The system's text, unchanged.
  essai::ecrire_fichier(racine_ / "fichier", "x");
  auto r = poste::ecrire_sauvegarde(racine_ / "fichier" / "sous", "a.json", ".json", "x");
  ASSERT_FALSE(r);
  // The expected text is taken from the system category instead of being written out, so the test
  // does not depend on the wording of the C library.
  EXPECT_EQ(r.error(), std::error_code(ENOTDIR, std::system_category()).message());

  // The temporary file cannot be created (even for root).
  auto refus = poste::ecrire_sauvegarde("/proc/self", "a.json", ".json", "x");
  // /proc/self exists, so the folder step succeeds and the failure comes from creating the file.
  // Only the start of the message is compared.
  ASSERT_FALSE(refus);
  EXPECT_TRUE(refus.error().starts_with("écriture de la sauvegarde impossible : ")) << refus.error();

  // A link planted under the temporary name is replaced, never written through.
  const auto d = telechargements();
  std::filesystem::create_directories(d);
  essai::ecrire_fichier(racine_ / "dehors.txt", "intact");
  // The temporary name is the final one with its extension replaced: b.json is prepared as
  // b.partiel in the same folder. If that rule changes, this link must be renamed too, or the test
  // no longer covers the case.
  std::filesystem::create_symlink(racine_ / "dehors.txt", d / "b.partiel");
  ASSERT_TRUE(poste::ecrire_sauvegarde(d, "b.json", ".json", "contenu"));
  EXPECT_EQ(essai::lire_fichier(racine_ / "dehors.txt"), "intact");
  EXPECT_EQ(essai::lire_fichier(d / "b.json"), "contenu");
  // symlink_status looks at the link itself, whatever it points to, so a link left behind would be
  // noticed even if its target were gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(d / "b.partiel")));
}

TEST_F(DossiersUtilisateur, FichierSauvegardeEcrire) {
  essai::PosteEssai p;
  const Json args{{"nom", "quillmark-sauvegarde-2025-03-14.json"}, {"contenu", "{\n  \"a\": 1\n}"}};
  EXPECT_EQ(p.appeler("fichier_sauvegarde_ecrire", args), Json((telechargements() / "quillmark-sauvegarde-2025-03-14.json").string()));
  // The same arguments a second time give a second file, and the command returns the numbered
  // path, not the name asked for.
  EXPECT_EQ(p.appeler("fichier_sauvegarde_ecrire", args),
            Json((telechargements() / "quillmark-sauvegarde-2025-03-14-2.json").string()));
  EXPECT_EQ(p.appeler("fichier_sauvegarde_ecrire", {{"nom", "x.JSON"}, {"contenu", ""}}),
            poste::echec("nom de fichier refusé (extension .json attendue)"));
  // The folder is looked up on every call, so removing the configuration affects a station that is
  // already running.
  std::filesystem::remove(racine_ / "config" / "user-dirs.dirs");
  EXPECT_EQ(p.appeler("fichier_sauvegarde_ecrire", args), poste::echec(poste::plateforme::MSG_SANS_DOSSIER_SAUVEGARDE));
}

// ----- export

TEST_F(DossiersUtilisateur, ExportFormeDuFichier) {
  essai::PosteEssai p;
  // The rows go in out of order and share one creation time, so the order seen in the file must
  // come from the export's own sorting.
  mettre_en_file(p, vente("B-2", "refusee"), "refusee");
  mettre_en_file(p, vente("A-1"), "en_attente");
  mettre_en_file(p, vente("C-3"), "synchronisee");
  enregistrer_reglages(p, R"({"imprimante":null,"largeur":80,"couper":true,"impressionAuto":false,"tiroirEspeces":true,"bonsAuto":false,"routesBons":[]})");

  auto chemin = p.appeler("poste_sauvegarde_exporter");
  ASSERT_TRUE(chemin) << chemin.error();
  const std::filesystem::path fichier = chemin->get<std::string>();
  EXPECT_EQ(fichier.parent_path(), telechargements());
  EXPECT_TRUE(fichier.filename().string().starts_with("quillmark-poste-"));
  // The name holds the time of the export, so only its length is checked: 16 characters of prefix,
  // 15 of timestamp and 5 of extension make 36.
  EXPECT_EQ(fichier.filename().string().size(), std::string("quillmark-poste-20250314-093005.json").size());

  const std::string texte = essai::lire_fichier(fichier);
  EXPECT_EQ(texte.back(), '}');
  // nlohmann::json keeps object members sorted by key, unlike poste::Json, which keeps insertion
  // order. Dumping it again therefore equals the file only if the file was already sorted at every
  // level.
  const auto lu = nlohmann::json::parse(texte);
  EXPECT_EQ(texte, lu.dump(2));  // two spaces, members in byte order, no final newline
  EXPECT_EQ(texte.find("{\n  \"exporteLe\": \""), 0u);
  EXPECT_EQ(lu["format"], "quillmark-poste");
  EXPECT_EQ(lu["version"], 1);
  EXPECT_EQ(lu["poste"], POSTE_VERSION);
  // Dropping the 16 characters of "quillmark-poste-" from the stem leaves the timestamp, so the
  // file name and the exporteLe member must come from one and the same reading of the clock.
  EXPECT_EQ(lu["exporteLe"].get<std::string>(), fichier.stem().string().substr(16));
  ASSERT_EQ(lu["ventes"].size(), 2u);  // synchronised sales stay behind
  // Same cree_le: ordered by reference.
  EXPECT_EQ(lu["ventes"][0]["vente"]["reference"], "A-1");
  EXPECT_EQ(lu["ventes"][1]["statut"], "refusee");
  EXPECT_EQ(lu["ventes"][1]["userId"], UTILISATEUR);
  EXPECT_EQ(lu["ventes"][1]["espace"], ORGANISATION);
  // The price written as 12.50 in the test comes out as 12.5, and the comma shows that "produit"
  // follows "prix" in sorted order.
  EXPECT_NE(texte.find("\"prix\": 12.5,\n"), std::string::npos);
  // The settings are stored as text but exported as a nested object; a plain string here would
  // fail this lookup.
  EXPECT_EQ(lu["reglages"]["impression"]["largeur"], 80);
}

TEST_F(DossiersUtilisateur, ExportEchecs) {
  essai::PosteEssai p;
  // A station with nothing queued still exports a complete file, with an empty array and an empty
  // object in place of missing members, so that it can be imported later.
  auto vide = p.appeler("poste_sauvegarde_exporter");
  ASSERT_TRUE(vide);
  const auto doc = nlohmann::json::parse(essai::lire_fichier(vide->get<std::string>()));
  EXPECT_EQ(doc["ventes"], nlohmann::json::array());
  EXPECT_NE(essai::lire_fichier(vide->get<std::string>()).find("\"reglages\": {},"), std::string::npos);

  // A stored sale that is not JSON: the reader's own text, and no file.
  auto r = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    // No columns are named, so the nine values follow the table's own order; adding a column to
    // ventes breaks this statement.
    if (!c.executer("INSERT INTO ventes VALUES ('Z-1','u','personnel','1','en_attente',NULL,'{pas du json','x','x')"))
      return poste::echec("insertion");
    return {};
  });
  ASSERT_TRUE(r);
  // The listing taken before the failing export is compared with the one after it, which catches a
  // temporary file as well as a finished one.
  const auto avant = noms_dans(telechargements());
  auto casse = p.appeler("poste_sauvegarde_exporter");
  ASSERT_FALSE(casse);
  EXPECT_NE(casse.error().find("parse error"), std::string::npos) << casse.error();
  EXPECT_EQ(noms_dans(telechargements()), avant);

  // The unreadable sale is deleted along with the configuration, so the missing folder is the only
  // reason left for the next export to fail.
  std::filesystem::remove(racine_ / "config" / "user-dirs.dirs");
  (void)poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    (void)c.executer("DELETE FROM ventes");
    return {};
  });
  EXPECT_EQ(p.appeler("poste_sauvegarde_exporter"), poste::echec(poste::plateforme::MSG_SANS_DOSSIER_SAUVEGARDE));
}

// ----- import

TEST_F(DossiersUtilisateur, AllerRetourVersUnAutrePoste) {
  essai::PosteEssai ancien;
  mettre_en_file(ancien, vente("A-1"), "en_attente");
  mettre_en_file(ancien, vente("B-2", "refusee"), "refusee");
  enregistrer_reglages(ancien, REGLAGES_VALIDES.dump());
  auto chemin = ancien.appeler("poste_sauvegarde_exporter");
  ASSERT_TRUE(chemin) << chemin.error();
  const std::string contenu = essai::lire_fichier(chemin->get<std::string>());

  essai::PosteEssai nouveau;
  auto bilan = nouveau.appeler("poste_sauvegarde_importer", {{"contenu", contenu}});
  ASSERT_TRUE(bilan) << bilan.error();
  // The settings are taken over because the new station had none of its own.
  EXPECT_EQ(bilan->dump(), R"({"ventesAjoutees":2,"ventesDejaConnues":0,"reglagesRepris":true,"reglagesIgnores":false})");
  const auto file = file_de(nouveau);
  ASSERT_EQ(file.size(), 2u);
  // The status must be reset in both places, the column and the sale's JSON; changing only one
  // would leave the row contradicting itself.
  for (const auto& l : file) {
    EXPECT_EQ(l.statut, "en_attente");
    EXPECT_EQ(Json::parse(l.vente_json)["statut"], "en_attente");  // the refused sale is offered again
  }
  EXPECT_EQ(Json::parse(file[1].vente_json)["lignes"][0]["produit"], "café");
  // The comparison is on exact text, so the order of the members counts as well as the two that
  // were filled in.
  EXPECT_EQ(reglages_de(nouveau),
            R"({"imprimante":"Caisse","largeur":58,"couper":true,"impressionAuto":false,"tiroirEspeces":true,"bonsAuto":false,"routesBons":[]})");

  // Importing the same file twice adds nothing: both references are already known, and the
  // settings now present on the station win over those in the file, which are reported as ignored.
  auto encore = nouveau.appeler("poste_sauvegarde_importer", {{"contenu", contenu}});
  ASSERT_TRUE(encore) << encore.error();
  EXPECT_EQ(encore->dump(), R"({"ventesAjoutees":0,"ventesDejaConnues":2,"reglagesRepris":false,"reglagesIgnores":true})");

  // An empty backup imports with nothing counted.
  essai::PosteEssai vide;
  auto rien = vide.appeler("poste_sauvegarde_exporter");
  ASSERT_TRUE(rien);
  // With no print settings in the file, both flags are false even though this station has its own:
  // "ignored" is reported only when the file had some to offer.
  EXPECT_EQ(nouveau.appeler("poste_sauvegarde_importer", {{"contenu", essai::lire_fichier(rien->get<std::string>())}})->dump(),
            R"({"ventesAjoutees":0,"ventesDejaConnues":0,"reglagesRepris":false,"reglagesIgnores":false})");
}

TEST_F(DossiersUtilisateur, ReferenceSynchroniseeConnueJusquaSaPurge) {
  essai::PosteEssai p;
  mettre_en_file(p, vente("A-1"), "synchronisee");
  // The settings hold only a key other than "impression", which counts neither as taken over nor
  // as ignored.
  const std::string contenu = document(Json::array({entree(vente("A-1"))}), Json{{"autre", 1}}).dump();
  EXPECT_EQ(p.appeler("poste_sauvegarde_importer", {{"contenu", contenu}})->dump(),
            R"({"ventesAjoutees":0,"ventesDejaConnues":1,"reglagesRepris":false,"reglagesIgnores":false})");
  (void)poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    (void)c.executer("DELETE FROM ventes");
    return {};
  });
  // Once its row is gone, nothing else remembers the reference, so the same file adds the sale
  // again.
  EXPECT_EQ((*p.appeler("poste_sauvegarde_importer", {{"contenu", contenu}}))["ventesAjoutees"], 1);
}

TEST_F(DossiersUtilisateur, ImportRefuseSansRienChanger) {
  // Two valid sales come before the faulty third entry, so an import that wrote rows as it read
  // them would leave A-1 and A-2 behind.
  const std::string deux_bonnes = entree(vente("A-1")).dump() + "," + entree(vente("A-2")).dump();
  Json sans_reference = vente("A-3");
  sans_reference.erase("reference");
  // The document is assembled as raw text so that it can carry what a Json value would not
  // reproduce faithfully, such as broken syntax, very deep nesting or a version written as 1.0.
  const auto doc_texte = [](const std::string& ventes, const std::string& version = "1") {
    return R"({"format":"quillmark-poste","version":)" + version + R"(,"ventes":[)" + ventes + "]}";
  };
  const std::string entree_msg = "Vente n°3 du fichier illisible : import annulé.";
  struct Cas {
    std::string contenu, message;
  };
  // The oversized text is all spaces, so getting the size message shows that size is checked
  // before parsing. The 100000 nested brackets are balanced, hence refused for their depth. Only
  // the integer 1 passes as a version: 2, "1" and 1.0 all fail. The last three cases pair a valid
  // sale with bad settings: a wrong type or an unknown member gives the general message, while 76,
  // a number of the right type, gets the one about widths.
  const Cas cas[] = {
      {std::string(poste::TAILLE_MAX_SAUVEGARDE_POSTE + 1, ' '), "Fichier trop volumineux pour une sauvegarde de poste."},
      {"{pas du json", "Ce fichier n'est pas une sauvegarde de poste lisible."},
      {doc_texte(deux_bonnes + R"(,{"vente":)" + std::string(100000, '[') + std::string(100000, ']') + "}"),
       "Ce fichier n'est pas une sauvegarde de poste lisible."},
      {R"({"version":1,"creeLe":"2025-03-14","produits":[]})",
       "Ce fichier n'est pas une sauvegarde de poste Quillmark. Une sauvegarde de l'espace se restaure dans « "
       "Sauvegarder ou restaurer l'espace »."},
      {"[1]", "Ce fichier n'est pas une sauvegarde de poste Quillmark. Une sauvegarde de l'espace se restaure dans « "
              "Sauvegarder ou restaurer l'espace »."},
      {doc_texte(deux_bonnes, "2"), "Version de sauvegarde de poste inconnue : mettez ce poste à jour."},
      {doc_texte(deux_bonnes, "\"1\""), "Version de sauvegarde de poste inconnue : mettez ce poste à jour."},
      {doc_texte(deux_bonnes, "1.0"), "Version de sauvegarde de poste inconnue : mettez ce poste à jour."},
      {R"({"format":"quillmark-poste","version":1,"ventes":{}})", "Sauvegarde de poste incomplète : ventes absentes."},
      {R"({"format":"quillmark-poste","version":1})", "Sauvegarde de poste incomplète : ventes absentes."},
      {doc_texte(deux_bonnes + "," + entree(sans_reference).dump()), entree_msg},
      {doc_texte(deux_bonnes + ",[]"), entree_msg},
      {doc_texte(deux_bonnes + "," + entree(vente("A-3"), "pas-un-uuid").dump()),
       entree_msg + " (Portée invalide : identifiant de personne attendu.)"},
      {doc_texte(deux_bonnes + "," + entree(vente("A_3")).dump()), entree_msg + " (Référence de vente invalide.)"},
      {doc_texte(deux_bonnes + "," + entree(Json{{"reference", "A-3"}}).dump()),
       entree_msg + " (Vente invalide : date d'encaissement absente.)"},
      {document(Json::array({entree(vente("A-1"))}), Json{{"impression", {{"largeur", "80"}}}}).dump(),
       "Réglages d'impression du fichier illisibles : import annulé."},
      {document(Json::array({entree(vente("A-1"))}),
                Json{{"impression", avec(REGLAGES_VALIDES, "inconnu", 1)}}).dump(),
       "Réglages d'impression du fichier illisibles : import annulé."},
      {document(Json::array({entree(vente("A-1"))}), Json{{"impression", avec(REGLAGES_VALIDES, "largeur", 76)}}).dump(),
       "Largeur de rouleau inconnue : 58 ou 80 mm."},
  };
  essai::PosteEssai p;
  // One refused sale and no settings form the starting state. An import resets the status of the
  // sales it adds, so this one would also reveal a reset applied too widely.
  mettre_en_file(p, vente("D-1"), "refusee");
  for (const auto& c : cas) {
    EXPECT_EQ(p.appeler("poste_sauvegarde_importer", {{"contenu", c.contenu}}), poste::echec(c.message))
        << c.contenu.substr(0, 200);
    const auto file = file_de(p);
    // The loop shares one base, so it stops at the first case that changes the queue; later cases
    // would otherwise start from a different state.
    ASSERT_EQ(file.size(), 1u) << c.contenu.substr(0, 200);
    EXPECT_EQ(file[0].statut, "refusee");
    EXPECT_FALSE(reglages_de(p));
  }
}

TEST(SauvegardeSansBase, MessagesDuVerrou) {
  // A base built without either value is unavailable. The commands are called directly with a
  // hand-made context whose folders do not exist, since neither should get as far as using them.
  poste::Base base(std::nullopt, std::nullopt);
  poste::Contexte contexte{base, "/nulle-part", "/nulle-part", std::nullopt, nullptr};
  // The content is over the size limit, yet the expected error is about the base: availability is
  // checked before the argument's size.
  const Json args{{"contenu", std::string(poste::TAILLE_MAX_SAUVEGARDE_POSTE + 1, ' ')}};
  EXPECT_EQ(poste::poste_sauvegarde_importer(contexte, poste::Arguments(args)), poste::echec(poste::MSG_BASE_INDISPONIBLE));
  EXPECT_EQ(poste::poste_sauvegarde_exporter(contexte, poste::Arguments(Json::object())),
            poste::echec(poste::MSG_BASE_INDISPONIBLE));
}

// ----- poste-commande, end to end: a backup carried from one station to another.
TEST(SauvegardePosteCommande, ExportPuisImportSurUnAutreDossier) {
  essai::DossierTemporaire ancien, nouveau;
  for (const auto* racine : {&ancien, &nouveau}) {
    std::filesystem::create_directories(*racine / "config");
    essai::ecrire_fichier(*racine / "config" / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
  }
  // A sale queued on the old station, as file_ajouter stores it.
  {
    // The block ends this object's lifetime before the command is launched on the same base file.
    // The path must be the one the command uses under its root, data/quillmark.poste.
    essai::PosteEssai poste(ancien / "data" / "quillmark.poste");
    mettre_en_file(poste, vente("A-1"), "en_attente");
  }
  auto exporte = essai::lancer_poste_commande(ancien.chemin(), {"--journal", "poste_sauvegarde_exporter"});
  ASSERT_EQ(exporte.code, 0) << exporte.erreur;
  // The command prints its result as JSON, so the path arrives as a quoted string and has to be
  // parsed before use.
  const std::string chemin = Json::parse(exporte.sortie).get<std::string>();
  EXPECT_EQ(std::filesystem::path(chemin).parent_path(), ancien / "Downloads");
  EXPECT_NE(exporte.erreur.find("[quillmark_poste_lib][INFO] sauvegarde du poste exportée ("), std::string::npos);

  // With "-" as the argument, the command takes its JSON arguments from the text passed last, here
  // the whole content of the backup.
  auto importe = essai::lancer_poste_commande(nouveau.chemin(), {"--journal", "poste_sauvegarde_importer", "-"},
                                              Json{{"contenu", essai::lire_fichier(chemin)}}.dump());
  ASSERT_EQ(importe.code, 0) << importe.erreur;
  // The output must match to the last character although --journal is on: log lines go to the
  // error stream, leaving only the result and its newline here.
  EXPECT_EQ(importe.sortie,
            "{\"ventesAjoutees\":1,\"ventesDejaConnues\":0,\"reglagesRepris\":false,\"reglagesIgnores\":false}\n");
  EXPECT_NE(importe.erreur.find("sauvegarde de poste reprise : 1 vente(s) ajoutée(s), 0 déjà connue(s)"), std::string::npos);

  // The base is opened again after the command has ended, which shows that the sale was really
  // stored and not merely counted in the summary.
  essai::PosteEssai repris(nouveau / "data" / "quillmark.poste");
  const auto file = file_de(repris);
  ASSERT_EQ(file.size(), 1u);
  EXPECT_EQ(file[0].statut, "en_attente");

  auto refus = essai::lancer_poste_commande(nouveau.chemin(), {"fichier_sauvegarde_ecrire", R"({"nom":"../x.json","contenu":""})"});
  EXPECT_EQ(refus.code, 1);
  // rfind skips whatever was printed before the message. If the message is absent, it returns npos
  // and substr throws, so the test fails in that case too.
  EXPECT_EQ(refus.erreur.substr(refus.erreur.rfind("nom de fichier")), "nom de fichier refusé\n");
}

}  // namespace
