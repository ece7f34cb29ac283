// Cashiers and PINs: the verdict sequence and blocking, the identifier and PIN checks, the name
// cleaning, salts, the roster order, racing checks, and what reaches the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "acces/caissiers.hpp"
#include "support/poste_essai.hpp"

using poste::Json;

namespace {

// Written in lower case, the only case the commands accept: the upper-case form of AWA is among
// the refused identifiers below.
constexpr const char* AWA = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* BINTA = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// restants is the number of tries left before blocking, five less the failures counted so far: 4
// after the first.
Json incorrect(int restants) { return Json{{"verdict", "incorrect"}, {"essaisRestants", restants}}; }
Json verdict(const char* nom) { return Json{{"verdict", nom}}; }

class Caissiers : public ::testing::Test {
 protected:
  essai::PosteEssai poste;

  // Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value. A
  // refusal is recorded with its message, and the caller goes on with a null Json.
  Json ok(const std::string& commande, Json arguments = Json::object()) {
    auto r = poste.appeler(commande, std::move(arguments));
    EXPECT_TRUE(r) << commande << " : " << r.error();
    return r ? *r : Json();
  }
  // The reverse of ok: a success is the failure here, and it returns an empty text in place of a
  // message.
  std::string refus(const std::string& commande, Json arguments) {
    auto r = poste.appeler(commande, std::move(arguments));
    EXPECT_FALSE(r) << commande << " : " << (r ? r->dump() : "");
    return r ? "" : r.error();
  }
  Json verifier(const char* id, const char* pin) { return ok("caissier_verifier_pin", {{"userId", id}, {"pin", pin}}); }
  // The same command registers a new cashier and signs a known one in again, so the tests use it
  // for both.
  void connecter(const char* id, const char* nom = "Awa") {
    ok("caissier_connecte", {{"userId", id}, {"nom", nom}});
  }
  void definir(const char* id, const char* pin) { ok("caissier_definir_pin", {{"userId", id}, {"pin", pin}}); }

  // A change made behind the commands' back.
  void sql(const char* requete) {
    auto r = poste::avec_base(poste.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
      if (auto e = c.executer(requete); !e) return poste::echec(poste::message_sqlite(e.error()));
      return {};
    });
    ASSERT_TRUE(r) << r.error();
  }

  struct Ligne {
    std::string nom;
    std::vector<unsigned char> sel, empreinte;
    // Starts at -1, which no count of failures gives, so a row that was not found cannot pass for
    // one with zero failures.
    std::int64_t essais = -1;
  };
  Ligne ligne(const char* id) {
    Ligne l;
    auto r = poste::avec_base(poste.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
      auto q = c.preparer("select nom, pin_sel, pin_empreinte, essais_rates from caissiers where user_id = ?1");
      q->lier(1, std::string_view(id));
      // pas() moves to the row. False means that no cashier has this identifier, and the error
      // makes the check below fail.
      if (!*q->pas()) return poste::echec("absent");
      // A cashier without a PIN has NULL in both columns, read here as empty vectors.
      l = {q->texte(0), q->blob_ou_nul(1).value_or(std::vector<unsigned char>{}),
           q->blob_ou_nul(2).value_or(std::vector<unsigned char>{}), q->entier(3)};
      return {};
    });
    EXPECT_TRUE(r) << id;
    return l;
  }
};

TEST_F(Caissiers, CinqEchecsBloquentEtLaConnexionDebloque) {
  connecter(AWA);
  definir(AWA, "0042");
  EXPECT_EQ(verifier(AWA, "0042"), verdict("correct"));
  // The answers count down over four failures, and the fifth says "bloque" instead of "incorrect"
  // with 0 tries left.
  for (int restants : {4, 3, 2, 1}) EXPECT_EQ(verifier(AWA, "9999"), incorrect(restants));
  EXPECT_EQ(verifier(AWA, "9999"), verdict("bloque"));
  EXPECT_EQ(ligne(AWA).essais, 5);
  // Blocked: even the right PIN is refused and nothing is counted.
  EXPECT_EQ(verifier(AWA, "0042"), verdict("bloque"));
  EXPECT_EQ(ligne(AWA).essais, 5);
  EXPECT_EQ(ok("caissiers_lister")[0]["bloque"], true);

  connecter(AWA);  // a new account sign-in keeps the PIN and clears the count
  EXPECT_EQ(ligne(AWA).essais, 0);
  EXPECT_EQ(ok("caissiers_lister")[0]["bloque"], false);
  EXPECT_EQ(verifier(AWA, "0042"), verdict("correct"));
}

TEST_F(Caissiers, UnSuccesOuUnNouveauPinRemetLeCompteAZero) {
  connecter(AWA);
  definir(AWA, "123456");
  // A well-formed PIN that is the beginning of the right one: a comparison over the shorter length
  // would accept it.
  EXPECT_EQ(verifier(AWA, "12345"), incorrect(4));
  EXPECT_EQ(verifier(AWA, "123456"), verdict("correct"));
  EXPECT_EQ(verifier(AWA, "12345"), incorrect(4));
  // One failure is already counted just above, so four more make five and block the cashier. The
  // new PIN must then lift the block as well.
  for (int i = 0; i < 4; ++i) (void)verifier(AWA, "000000");
  EXPECT_EQ(ligne(AWA).essais, 5);
  definir(AWA, "5555");
  EXPECT_EQ(ligne(AWA).essais, 0);
  EXPECT_EQ(verifier(AWA, "123456"), incorrect(4));  // the old PIN is gone
  EXPECT_EQ(verifier(AWA, "5555"), verdict("correct"));
}

TEST_F(Caissiers, VerdictsSansDerivation) {
  EXPECT_EQ(verifier(AWA, "1234"), verdict("inconnu"));
  connecter(AWA);
  EXPECT_EQ(verifier(AWA, "1234"), verdict("sansPin"));
  // No PIN is told before blocked, even with a count at 5.
  sql("update caissiers set essais_rates = 7");
  EXPECT_EQ(verifier(AWA, "1234"), verdict("sansPin"));
  // A PIN of the wrong form is a failed check, not an error.
  connecter(AWA);
  definir(AWA, "1234");
  EXPECT_EQ(verifier(AWA, "12a4"), incorrect(4));
  EXPECT_EQ(verifier(AWA, ""), incorrect(3));
  EXPECT_EQ(ligne(AWA).essais, 2);
}

TEST_F(Caissiers, FormeDuPin) {
  connecter(AWA);
  // Four to six digits, with leading zeros that matter: the PIN is handled as text, since 01234
  // read as a number would equal 1234.
  for (const char* pin : {"0000", "01234", "000123", "9876"}) {
    EXPECT_TRUE(poste.appeler("caissier_definir_pin", {{"userId", AWA}, {"pin", pin}})) << pin;
    EXPECT_EQ(verifier(AWA, pin), verdict("correct")) << pin;
  }
  // The last two hold four digits in Arabic-Indic and full-width forms. Unicode counts them as
  // digits, but a PIN takes only 0 to 9.
  for (const char* pin : {"", "123", "1234567", "12a4", "12 4", " 1234", "١٢٣٤", "１２３４"}) {
    EXPECT_EQ(refus("caissier_definir_pin", {{"userId", AWA}, {"pin", pin}}), poste::MSG_PIN_MAL_FORME) << pin;
  }
  EXPECT_EQ(verifier(AWA, "9876"), verdict("correct"));  // refusals changed nothing
}

TEST_F(Caissiers, IdentifiantInvalideRefuseParChaqueCommande) {
  connecter(AWA);
  // Upper case throughout, one upper-case letter, no dashes, a digit short, a space at the end, an
  // underscore at position 8, a letter beyond f, and nothing at all. The first two have a form
  // that est_uuid accepts and est_uuid_minuscule refuses.
  const char* mauvais[] = {"0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950E",
                           "0f8fad5bd9cb469fa16570867728950e", "0f8fad5b-d9cb-469f-a165-70867728950",
                           "0f8fad5b-d9cb-469f-a165-70867728950e ", "0f8fad5b_d9cb-469f-a165-70867728950e",
                           "0g8fad5b-d9cb-469f-a165-70867728950e", ""};
  for (const char* id : mauvais) {
    EXPECT_EQ(refus("caissier_connecte", {{"userId", id}, {"nom", "X"}}), poste::MSG_CAISSIER_INVALIDE) << id;
    EXPECT_EQ(refus("caissier_definir_pin", {{"userId", id}, {"pin", "1234"}}), poste::MSG_CAISSIER_INVALIDE) << id;
    EXPECT_EQ(refus("caissier_verifier_pin", {{"userId", id}, {"pin", "1234"}}), poste::MSG_CAISSIER_INVALIDE) << id;
    EXPECT_EQ(refus("caissier_oublier", {{"userId", id}}), poste::MSG_CAISSIER_INVALIDE) << id;
  }
  // Still AWA alone: the refused sign-ins added no row.
  EXPECT_EQ(ok("caissiers_lister").size(), 1u);
  // Version and variant digits are not checked.
  EXPECT_TRUE(poste.appeler("caissier_connecte", {{"userId", "00000000-0000-0000-0000-000000000000"}, {"nom", "Z"}}));
}

TEST_F(Caissiers, CaissierInconnuEtOubli) {
  // Setting a PIN does not register anyone; the cashier must have signed in first.
  EXPECT_EQ(refus("caissier_definir_pin", {{"userId", AWA}, {"pin", "1234"}}), poste::MSG_CAISSIER_INCONNU);
  // Forgetting a cashier who is not there succeeds, so the command can be repeated without harm.
  EXPECT_EQ(ok("caissier_oublier", {{"userId", AWA}}), nullptr);
  connecter(AWA);
  definir(AWA, "1234");
  EXPECT_EQ(ok("caissier_oublier", {{"userId", AWA}}), nullptr);
  // "inconnu" and not "sansPin": the whole row is gone, not just its PIN.
  EXPECT_EQ(verifier(AWA, "1234"), verdict("inconnu"));
  EXPECT_EQ(ok("caissiers_lister"), Json::array());
  EXPECT_EQ(refus("caissier_definir_pin", {{"userId", AWA}, {"pin", "1234"}}), poste::MSG_CAISSIER_INCONNU);
}

TEST(NomDeCaissier, Nettoyage) {
  struct Cas {
    std::string entree, attendu;
  };
  // Each é takes two bytes, so 200 of them make 400 bytes and the expected 120 make 240. A limit
  // counted in bytes would keep only 60.
  std::string e200;
  for (int i = 0; i < 200; ++i) e200 += "é";
  std::string e120;
  for (int i = 0; i < 120; ++i) e120 += "é";
  // Control characters are removed without leaving a space, hence "AwaDiop". With 119 letters, two
  // spaces and a b, the cut at 120 leaves one space at the end for trimming to remove; trimming
  // first would leave it there. Some literals are split because a \x escape would take a following
  // B, C or D as one more hexadecimal digit, and the last entry gives its length because a bare
  // literal would stop at the zero byte.
  const Cas cas[] = {
      {std::string(200, 'a'), std::string(120, 'a')},
      {e200, e120},
      {"  Awa\nDiop \t", "AwaDiop"},
      {"   \t  ", ""},
      {"", ""},
      {"\xC2\xA0" "Binta\xE2\x80\x83", "Binta"},          // no-break space, em space
      {"A\x7F" "B\xC2\x85" "C\xC2\x9F" "D", "ABCD"},      // DEL and C1 controls
      {std::string(119, 'a') + "  b", std::string(119, 'a')},  // cut first, then trimmed
      {std::string("x\0y", 3), "xy"},
  };
  for (const auto& c : cas) EXPECT_EQ(poste::nettoyer_nom(c.entree), c.attendu) << c.entree;
}

TEST_F(Caissiers, NomNettoyeEtMisAJourALaConnexion) {
  connecter(AWA, "  Awa\nDiop  ");
  EXPECT_EQ(ligne(AWA).nom, "AwaDiop");
  // A later sign-in replaces the stored name. The space inside it stays, as only the ends are
  // trimmed.
  connecter(AWA, "Awa Diop");
  EXPECT_EQ(ok("caissiers_lister"),
            Json::parse(R"([{"userId":"0f8fad5b-d9cb-469f-a165-70867728950e","nom":"Awa Diop","aUnPin":false,"bloque":false}])"));
}

TEST_F(Caissiers, SelRenouveleAChaqueDefinition) {
  connecter(AWA);
  definir(AWA, "2468");
  const auto premiere = ligne(AWA);
  // The same PIN again: a new salt must give a new digest, so equal PINs cannot be recognised by
  // comparing stored values.
  definir(AWA, "2468");
  const auto seconde = ligne(AWA);
  EXPECT_EQ(premiere.sel.size(), poste::TAILLE_SEL_PIN);
  EXPECT_EQ(premiere.empreinte.size(), poste::TAILLE_EMPREINTE_PIN);
  EXPECT_NE(premiere.sel, seconde.sel);
  EXPECT_NE(premiere.empreinte, seconde.empreinte);
}

TEST_F(Caissiers, EmpreinteStockeeDAutreLongueurNeCorrespondJamais) {
  connecter(AWA);
  definir(AWA, "2468");
  // On a blob, substr counts bytes. What remains is still the beginning of the right digest, so a
  // comparison over the shorter length would accept it.
  sql("update caissiers set pin_empreinte = substr(pin_empreinte, 1, 31)");
  EXPECT_EQ(verifier(AWA, "2468"), incorrect(4));
}

TEST_F(Caissiers, OrdreDuRegistre) {
  // Every stamp so far a second older: the next one written is later, whatever the clock's resolution.
  const auto attendre = [&] { sql("update caissiers set vu_le = strftime('%Y-%m-%dT%H:%M:%fZ', vu_le, '-1 second')"); };
  const auto ordre = [&] {
    std::vector<std::string> ids;
    for (const auto& c : ok("caissiers_lister")) ids.push_back(c["userId"]);
    return ids;
  };
  connecter(AWA);
  definir(AWA, "1357");
  attendre();
  connecter(BINTA, "Binta");
  // The list runs from the latest vu_le to the oldest, so a cashier's place shows which actions
  // write that stamp: a sign-in here, a correct PIN next.
  EXPECT_EQ(ordre(), (std::vector<std::string>{BINTA, AWA}));
  attendre();
  EXPECT_EQ(verifier(AWA, "1357"), verdict("correct"));
  EXPECT_EQ(ordre(), (std::vector<std::string>{AWA, BINTA}));
  attendre();
  definir(BINTA, "8642");  // neither a PIN change nor a failed check moves a cashier up
  EXPECT_EQ(verifier(BINTA, "0000"), incorrect(4));
  EXPECT_EQ(ordre(), (std::vector<std::string>{AWA, BINTA}));
  attendre();
  connecter(BINTA, "Binta");
  EXPECT_EQ(ordre(), (std::vector<std::string>{BINTA, AWA}));
}

TEST_F(Caissiers, DesEchecsSimultanesComptentTous) {
  connecter(AWA);
  definir(AWA, "1234");
  // Sized before the threads start, so the references they hold stay valid, and each thread writes
  // to its own element.
  std::vector<poste::Resultat<poste::VerdictPin>> verdicts(4);
  {
    // A jthread joins when destroyed, so the end of this block waits for all four checks before
    // the verdicts are read.
    std::vector<std::jthread> fils;
    for (auto& v : verdicts) fils.emplace_back([&] { v = poste::verifier_pin(poste.base(), AWA, "4321"); });
  }
  std::vector<std::uint32_t> restants;
  for (const auto& v : verdicts) {
    ASSERT_TRUE(v);
    ASSERT_EQ(v->sorte, poste::VerdictPin::Sorte::Incorrect);
    restants.push_back(v->essais_restants);
  }
  // The threads finish in no fixed order, hence the sort. Two checks that read the same count
  // would give a repeated value, such as 2, 3, 4, 4, and a stored count below 4.
  std::ranges::sort(restants);
  EXPECT_EQ(restants, (std::vector<std::uint32_t>{1, 2, 3, 4}));
  EXPECT_EQ(ligne(AWA).essais, 4);
}

TEST(VerdictPin, FormesJsonEtJournal) {
  using S = poste::VerdictPin::Sorte;
  // en_texte is the form found in the log, en_json the one a command answers with. The number of
  // tries left appears only with Incorrect.
  EXPECT_EQ((poste::VerdictPin{S::Incorrect, 3}.en_texte()), "Incorrect { essais_restants: 3 }");
  EXPECT_EQ((poste::VerdictPin{S::Incorrect, 3}.en_json().dump()), R"({"verdict":"incorrect","essaisRestants":3})");
  EXPECT_EQ((poste::VerdictPin{S::SansPin}.en_json().dump()), R"({"verdict":"sansPin"})");
  EXPECT_EQ((poste::VerdictPin{S::SansPin}.en_texte()), "SansPin");
  EXPECT_EQ((poste::VerdictPin{S::Bloque}.en_texte()), "Bloque");
  EXPECT_EQ((poste::VerdictPin{S::Correct}.en_texte()), "Correct");
  EXPECT_EQ((poste::VerdictPin{S::Inconnu}.en_texte()), "Inconnu");
}

// Through poste-commande: the verdict's log line, and never the PIN.
TEST(CaissiersEnLigneDeCommande, LeJournalPorteLeVerdictJamaisLePin) {
  essai::DossierTemporaire racine;
  const std::string id = AWA;
  const auto lancer = [&](const std::string& commande, const Json& arguments) {
    // With --journal the log lines come out on standard error, apart from the JSON answer on
    // standard output, so each can be checked by itself.
    return essai::lancer_poste_commande(racine.chemin(), {"--journal", commande, arguments.dump()});
  };
  ASSERT_EQ(lancer("caissier_connecte", {{"userId", id}, {"nom", "Awa"}}).code, 0);
  const auto definition = lancer("caissier_definir_pin", {{"userId", id}, {"pin", "975310"}});
  ASSERT_EQ(definition.code, 0) << definition.erreur;
  const auto faux = lancer("caissier_verifier_pin", {{"userId", id}, {"pin", "864209"}});
  EXPECT_EQ(faux.sortie, "{\"verdict\":\"incorrect\",\"essaisRestants\":4}\n");
  EXPECT_NE(faux.erreur.find("[quillmark_poste_lib][INFO] PIN de " + id + " : Incorrect { essais_restants: 4 }"),
            std::string::npos)
      << faux.erreur;
  const auto juste = lancer("caissier_verifier_pin", {{"userId", id}, {"pin", "975310"}});
  EXPECT_NE(juste.erreur.find("PIN de " + id + " : Correct"), std::string::npos) << juste.erreur;
  // Setting the PIN is searched as well as both checks, and for both numbers, since a mistyped PIN
  // is often close to the real one.
  for (const auto* s : {&definition, &faux, &juste}) {
    EXPECT_EQ(s->erreur.find("975310"), std::string::npos);
    EXPECT_EQ(s->erreur.find("864209"), std::string::npos);
  }
  // The identifier is refused before any verdict exists. Comparing the whole of standard error
  // shows that nothing else was written, not even with --journal.
  const auto invalide = lancer("caissier_verifier_pin", {{"userId", "X"}, {"pin", "975310"}});
  EXPECT_EQ(invalide.code, 1);
  EXPECT_EQ(invalide.erreur, std::string(poste::MSG_CAISSIER_INVALIDE) + "\n");  // an error logs no verdict
}

}  // namespace
