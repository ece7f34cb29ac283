// The command surface: names, permission sets and argument conversion, through the real table and
// dispatcher, and poste-commande's own contract.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "commandes/message.hpp"
#include "commandes/permissions.hpp"
#include "commandes/repartiteur.hpp"
#include "commandes/table.hpp"
#include "hors_ligne/portee.hpp"
#include "impression/document.hpp"
#include "impression/reglages.hpp"
#include "support/poste_essai.hpp"

using poste::Json;

namespace {

// The pages' map of the commands (ui/src/pont/commandes.ts) is checked against the same file by the
// interface's tests: a command or an argument renamed on one side only fails one of the two, naming
// the command and the argument. `poste-commande --table` writes the file anew.
TEST(SurfaceDeCommandes, TableConformeAuContratDesPages) {
  // Both sides are arrays compared position by position, so the order of the commands is part of
  // the contract as much as their names.
  const Json table = poste::table_en_json();
  const Json contrat = Json::parse(essai::lire_fichier(std::filesystem::path(POSTE_SOURCES) / "tests/donnees/commandes.json"));
  ASSERT_TRUE(contrat.is_array());
  const auto nom = [](const Json& c) { return c.at("nom").get<std::string>(); };
  // Runs to the longer of the two sizes so that a surplus entry on either side is named. With 3
  // commands in the table and 4 in the file, i = 3 reports the fourth as missing from the table.
  for (std::size_t i = 0; i < std::max(table.size(), contrat.size()); ++i) {
    if (i >= table.size()) {
      ADD_FAILURE() << nom(contrat[i]) << " : dans commandes.json, absente de la table";
      continue;
    }
    if (i >= contrat.size()) {
      ADD_FAILURE() << nom(table[i]) << " : dans la table, absente de commandes.json";
      continue;
    }
    const Json& t = table[i];
    const Json& c = contrat[i];
    // Stops at the first differing name: one command inserted on one side shifts everything after
    // it, and going on would bury the real difference under a failure per line.
    ASSERT_EQ(nom(t), nom(c)) << "commande n°" << i + 1;
    const Json& at = t.at("arguments");
    const Json& ac = c.at("arguments");
    for (std::size_t j = 0; j < std::max(at.size(), ac.size()); ++j) {
      // Arguments are compared as serialized text, so a changed member counts as well as a changed
      // name. A missing argument reads as aucun without quotes, which no JSON dump produces, so it
      // cannot match a real one.
      const std::string ta = j < at.size() ? at[j].dump() : "aucun";
      const std::string ca = j < ac.size() ? ac[j].dump() : "aucun";
      EXPECT_EQ(ta, ca) << nom(t) << " : argument n°" << j + 1 << " (table, commandes.json)";
    }
  }
}

// Refusals and answers the interface's stand-ins of the station give word for word
// (tests/donnees/commandes_cas.json, run by ui/src/pont/station.test.ts too).
class CasPartages : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the file is read and parsed again each time
  // and no test sees another's copy.
  const Json doc_ = Json::parse(essai::lire_fichier(std::filesystem::path(POSTE_SOURCES) / "tests/donnees/commandes_cas.json"));

  // Answers compared as JSON values, whatever the order of an object's members.
  static nlohmann::json valeur(const Json& v) { return nlohmann::json::parse(v.dump()); }

  // Plays one case against a single new station: its steps run in order on the same state, so a
  // later step can rely on what an earlier one recorded. Another case starts again from a new
  // station.
  void derouler(const Json& cas) {
    essai::PosteEssai p;
    int n = 0;
    for (const auto& e : cas.at("etapes")) {
      const std::string quoi = fmt::format("{} — étape {} : {}", cas.at("quoi").get<std::string>(), ++n,
                                           e.at("commande").get<std::string>());
      auto r = p.appeler(e.at("commande").get<std::string>(), e.at("arguments"));
      if (e.contains("echec")) {
        // A fatal assertion leaves derouler alone, not the test that called it: the remaining
        // steps of this case are skipped, since they would run on an unexpected state, and the
        // caller's loop goes on to the next case.
        ASSERT_FALSE(r) << quoi;
        EXPECT_EQ(r.error(), e.at("echec").get<std::string>()) << quoi;
      } else {
        ASSERT_TRUE(r) << quoi << " : " << r.error();
        // Without an echec member the step must carry reponse; if it has neither, at() throws and
        // the test fails instead of passing unnoticed.
        EXPECT_EQ(valeur(*r), valeur(e.at("reponse"))) << quoi;
      }
    }
  }
};

TEST_F(CasPartages, RefusDeConversion) {
  // One station serves the whole list, unlike derouler: each call here is expected to be refused,
  // so no case prepares the state of the next. The refusal is compared whole, not by a fragment.
  essai::PosteEssai p;
  for (const auto& c : doc_.at("arguments")) {
    auto r = p.appeler(c.at("commande").get<std::string>(), c.at("arguments"));
    ASSERT_FALSE(r) << c.dump();
    EXPECT_EQ(r.error(), c.at("echec").get<std::string>()) << c.dump();
  }
}

TEST_F(CasPartages, CaissiersEtCodes) {
  for (const auto& cas : doc_.at("caissiers")) derouler(cas);
}

TEST_F(CasPartages, ReglagesDImpression) {
  for (const auto& cas : doc_.at("reglages")) derouler(cas);
}

TEST(SurfaceDeCommandes, NomInconnuOuMalEcritRefuse) {
  essai::PosteEssai p;
  // Near misses of base_etat: a letter too many, a capital, nothing at all, a leading space. The
  // lookup is exact, with no trimming and no folding of case.
  for (const char* nom : {"base_etats", "Base_etat", "", " base_etat"}) {
    auto r = p.appeler(nom);
    ASSERT_FALSE(r) << nom;
    EXPECT_NE(r.error().find("not found"), std::string::npos) << r.error();
  }
}

TEST(SurfaceDeCommandes, PermissionsParFenetre) {
  essai::PosteEssai p;
  // The same command with the same arguments is tried from each window, so the window's label is
  // the one thing that can change the outcome. A label unknown to the station is refused like a
  // known one without the permission.
  EXPECT_TRUE(p.appeler("base_etat", Json::object(), "main"));
  for (const char* fenetre : {"demarrage", "afficheur", "inconnue"}) {
    auto r = p.appeler("base_etat", Json::object(), fenetre);
    ASSERT_FALSE(r) << fenetre;
    EXPECT_NE(r.error().find("not allowed"), std::string::npos) << r.error();
  }
  // Faculties are asked of the permission function directly, not through a command. Windows are
  // not ranked: demarrage has the version but not the opener, while afficheur has the events but
  // not the version.
  EXPECT_TRUE(poste::faculte_permise("demarrage", poste::Faculte::VersionApplication));
  EXPECT_FALSE(poste::faculte_permise("afficheur", poste::Faculte::VersionApplication));
  EXPECT_TRUE(poste::faculte_permise("afficheur", poste::Faculte::Evenements));
  EXPECT_FALSE(poste::faculte_permise("demarrage", poste::Faculte::Ouvreur));
  EXPECT_TRUE(poste::faculte_permise("main", poste::Faculte::Ouvreur));
}

// A record argument reaches the body as the value read when the call was let through: the body
// never reads its JSON again, and the plain arguments stay JSON.
TEST(SurfaceDeCommandes, EnregistrementsConvertisUneFois) {
  const Json args{{"document", {{"blocs", Json::array({{{"type", "texte"}, {"texte", "Café"}}})}, {"couper", true},
                                {"ouvrirTiroir", false}}},
                  {"zoneId", "z1"}};
  auto autorisee = poste::autoriser("main", "imprimer_bon", args);
  ASSERT_TRUE(autorisee) << autorisee.error();
  // Two arguments go in and one converted value comes out: the document is a record and is kept,
  // while zoneId is a plain string and is read from the JSON below.
  ASSERT_EQ(autorisee->convertis.size(), 1u);
  const poste::Arguments arguments(args, autorisee->convertis);
  const auto& document = arguments.converti<poste::Document>("document");
  EXPECT_TRUE(document.couper);
  ASSERT_EQ(document.blocs.size(), 1u);
  EXPECT_EQ(std::get<poste::Texte>(document.blocs[0]).texte, "Café");
  EXPECT_EQ(arguments.chaine("zoneId"), "z1");
  // A converted value is fetched by key and by type together. Asking for the right key with
  // another record type throws, and so does asking for a record under a key that was left as JSON.
  EXPECT_ANY_THROW((void)arguments.converti<poste::ReglagesImpression>("document"));
  EXPECT_ANY_THROW((void)arguments.converti<poste::Document>("zoneId"));

  const Json reglages{{"reglages",
                       {{"imprimante", "Caisse"}, {"largeur", 58}, {"couper", true}, {"impressionAuto", false},
                        {"tiroirEspeces", true}}}};
  // Assigning to autorisee replaces the values converted for the first command, so the checks on
  // the document all come before this line and the second command gets an Arguments of its own.
  autorisee = poste::autoriser("main", "impression_reglages_enregistrer", reglages);
  ASSERT_TRUE(autorisee) << autorisee.error();
  const poste::Arguments arguments_reglages(reglages, autorisee->convertis);
  const auto& r = arguments_reglages.converti<poste::ReglagesImpression>("reglages");
  EXPECT_EQ(r.imprimante, "Caisse");
  EXPECT_EQ(r.largeur, 58u);
}

TEST(SurfaceDeCommandes, ConversionDesArguments) {
  // Each Argument pairs a key with the function that converts its value, so the cases below
  // exercise the converters without any entry of the command table.
  const poste::Argument portee{"portee", &poste::types::portee};
  const poste::Argument limite{"limite", &poste::types::entier_u32};
  const poste::Argument cle{"cle", &poste::types::chaine};
  const poste::Argument ecran{"ecran", &poste::types::chaine_ou_nul};
  struct Cas {
    poste::Argument argument;
    Json arguments;
    bool accepte;
  };
  // The bounds of a 32-bit unsigned integer are tried on both sides: 4294967295 passes and
  // 4294967296 is refused, not wrapped round to 0. Text holding digits and fractions are refused
  // as well. A portee may carry extra members but needs userId and espace as strings. Null passes
  // for chaine_ou_nul and not for chaine.
  const Cas cas[] = {
      {limite, {{"limite", 0}}, true},
      {limite, {{"limite", 4294967295u}}, true},
      {limite, {{"limite", 4294967296u}}, false},
      {limite, {{"limite", -1}}, false},
      {limite, {{"limite", "10"}}, false},
      {limite, {{"limite", 1.5}}, false},
      {limite, Json::object(), false},
      {portee, {{"portee", {{"userId", "u"}, {"espace", "personnel"}}}}, true},
      {portee, {{"portee", {{"userId", "u"}, {"espace", "e"}, {"autre", 1}}}}, true},
      {portee, {{"portee", {{"userId", "u"}}}}, false},
      {portee, {{"portee", {{"userId", 3}, {"espace", "e"}}}}, false},
      {portee, {{"portee", "u"}}, false},
      {cle, {{"cle", "a"}}, true},
      {cle, {{"cle", nullptr}}, false},
      {ecran, {{"ecran", nullptr}}, true},
      {ecran, {{"ecran", "DUMMY1"}}, true},
      {ecran, {{"ecran", 1}}, false},
  };
  for (const auto& c : cas) {
    // A single argument is declared per call, so the key named in a refusal can be checked against
    // the case.
    const std::vector<poste::Argument> declares{c.argument};
    auto r = poste::convertir_arguments("essai_commande", declares, c.arguments);
    EXPECT_EQ(static_cast<bool>(r), c.accepte) << c.arguments.dump();
    if (!r) {
      // A refusal must quote both the argument and the command between backquotes, for example
      // `limite` and `essai_commande`, so that the caller can tell which value of which call was
      // wrong.
      EXPECT_NE(r.error().find(std::string("`") + std::string(c.argument.cle) + "`"), std::string::npos) << r.error();
      EXPECT_NE(r.error().find("`essai_commande`"), std::string::npos) << r.error();
    }
  }
}

TEST(SurfaceDeCommandes, ArgumentsQuiNeSontPasUnObjet) {
  essai::PosteEssai p;
  // Null stands for a call without arguments and is accepted. An array is refused even when empty,
  // and so is a string, although base_etat needs no argument.
  EXPECT_TRUE(p.appeler("base_etat", nullptr));
  EXPECT_FALSE(p.appeler("base_etat", Json::array()));
  EXPECT_FALSE(p.appeler("base_etat", "x"));
}

TEST(SurfaceDeCommandes, ChaqueCommandeDeLaTableEstUnique) {
  std::set<std::string_view> vus;
  // insert answers false in second when the name is already in the set, so a repeated command is
  // reported by its name.
  for (const auto& c : poste::table_des_commandes()) EXPECT_TRUE(vus.insert(c.nom).second) << c.nom;
}

TEST(PosteCommande, RepondEtSortAvecLesBonsCodes) {
  essai::DossierTemporaire racine;
  auto ok = essai::lancer_poste_commande(racine.chemin(), {"base_etat"});
  EXPECT_EQ(ok.code, 0) << ok.erreur;
  // The answer is one line of compact JSON ending in a newline, compared byte for byte: the order
  // of the members matters to this check too.
  EXPECT_EQ(ok.sortie, "{\"durable\":true,\"incident\":null}\n");

  // A dash in place of the arguments makes the program read them from standard input, which the
  // last parameter feeds.
  auto stdin_ok = essai::lancer_poste_commande(racine.chemin(), {"base_etat", "-"}, "{}");
  EXPECT_EQ(stdin_ok.code, 0) << stdin_ok.erreur;

  auto refus = essai::lancer_poste_commande(racine.chemin(), {"--fenetre", "afficheur", "base_etat"});
  // Code 1 is a command that was understood and refused. Its sentence goes to standard error and
  // standard output stays empty, so a script reading the answer gets nothing to parse.
  EXPECT_EQ(refus.code, 1);
  EXPECT_TRUE(refus.sortie.empty());
  EXPECT_NE(refus.erreur.find("not allowed"), std::string::npos);

  // Code 2 is kept for misuse of the command line: no command, an option without its value,
  // arguments that are not JSON, and one argument too many.
  for (const auto& usage : std::vector<std::vector<std::string>>{
           {}, {"--fenetre"}, {"base_etat", "{pas du json"}, {"base_etat", "{}", "en trop"}}) {
    EXPECT_EQ(essai::lancer_poste_commande(racine.chemin(), usage).code, 2);
  }
}

TEST(MessageEntrant, ImbricationBorneeAvantToutJson) {
  // Builds n arrays one inside the other: imbrique(3) gives [[[]]].
  const auto imbrique = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(poste::lire_message(imbrique(poste::PROFONDEUR_MAX_MESSAGE)));
  // The limit itself is accepted on the line above, and one level more gets its own sentence,
  // distinct from the one for unreadable JSON checked at the end of the test.
  EXPECT_EQ(poste::lire_message(imbrique(poste::PROFONDEUR_MAX_MESSAGE + 1)).error(), poste::MSG_MESSAGE_TROP_IMBRIQUE);
  // Brackets inside strings, escaped quotes included, are text.
  const std::string dans_chaine = "{\"a\":\"\\\"" + std::string(5000, '[') + "\"}";
  auto lu = poste::lire_message(dans_chaine);
  ASSERT_TRUE(lu) << lu.error();
  // The escaped quote counts for one character once decoded, and the 5000 brackets follow it:
  // 5001. A count that took that quote for the end of the string would have seen 5000 levels.
  EXPECT_EQ((*lu)["a"].get<std::string>().size(), 5001u);
  EXPECT_EQ(poste::lire_message("{pas du json").error(), poste::MSG_MESSAGE_ILLISIBLE);
}

// About 400 000 nested brackets followed by another member once ended the process before any
// permission check: refused with the sentence, from any window, whatever the command.
TEST(PosteCommande, JsonTropImbriqueRefuseSansPlanter) {
  essai::DossierTemporaire racine;
  // Some 800 000 characters, balanced and valid as JSON: what is refused is the depth, not the
  // syntax. They are passed on standard input through the dash.
  const std::string profond = "{\"a\":" + std::string(400000, '[') + std::string(400000, ']') + ",\"b\":1}";
  for (const auto& appel : std::vector<std::vector<std::string>>{{"base_etat", "-"},
                                                                  {"--fenetre", "afficheur", "file_lire", "-"}}) {
    auto r = essai::lancer_poste_commande(racine.chemin(), appel, profond);
    EXPECT_EQ(r.code, 1) << appel[0];
    // Standard error is compared whole, so both calls must give the nesting sentence and nothing
    // else, even the one from afficheur, whose window might otherwise be answered about
    // permissions.
    EXPECT_EQ(r.erreur, std::string(poste::MSG_MESSAGE_TROP_IMBRIQUE) + "\n");
    EXPECT_TRUE(r.sortie.empty());
  }
}

// A refused command's standard error is its sentence alone, for scripts; --journal adds the
// station's log lines.
TEST(PosteCommande, ErreurStandardPorteLaPhraseSeule) {
  essai::DossierTemporaire racine;
  const poste::Json reglages{{"imprimante", "Imprimante-absente-du-poste"},
                             {"largeur", 80},
                             {"couper", true},
                             {"impressionAuto", false},
                             {"tiroirEspeces", true},
                             {"bonsAuto", false},
                             {"routesBons", poste::Json::array()}};
  // Settings naming a printer that is absent are saved without complaint. This launch and the next
  // are separate runs with the same folder as their link, so the drawer command has to find the
  // printer's name in what was stored there.
  ASSERT_EQ(essai::lancer_poste_commande(racine.chemin(),
                                         {"impression_reglages_enregistrer", poste::Json{{"reglages", reglages}}.dump()})
                .code,
            0);
  auto seul = essai::lancer_poste_commande(racine.chemin(), {"tiroir_ouvrir"});
  ASSERT_EQ(seul.code, 1);
  // Exactly one newline means exactly one line. The log lines open with bracketed fields, so the
  // absence of any bracket shows that none slipped in.
  EXPECT_EQ(std::ranges::count(seul.erreur, '\n'), 1) << seul.erreur;
  EXPECT_EQ(seul.erreur.find('['), std::string::npos) << seul.erreur;

  auto bavard = essai::lancer_poste_commande(racine.chemin(), {"--journal", "tiroir_ouvrir"});
  ASSERT_EQ(bavard.code, 1);
  EXPECT_NE(bavard.erreur.find("[quillmark_poste_lib][WARN] tiroir non ouvert : "), std::string::npos) << bavard.erreur;
  // With the log turned on, the refusal is still the end of the output and identical to the quiet
  // run's: a script can go on reading the last line.
  EXPECT_TRUE(bavard.erreur.ends_with(seul.erreur)) << bavard.erreur;
}

TEST(PosteCommande, DossierDeDonneesIntrouvable) {
  essai::DossierTemporaire racine;
  // A data folder that cannot be created: its parent is a plain file.
  essai::ecrire_fichier(racine / "data", "pas un dossier");
  // The failure happens while the station starts, before the command runs, yet the exit code is 1
  // as for a refusal, and the message tells the two apart.
  auto r = essai::lancer_poste_commande(racine.chemin(), {"base_etat"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.erreur.find("échec du démarrage du poste Quillmark"), std::string::npos) << r.erreur;
}

}  // namespace
