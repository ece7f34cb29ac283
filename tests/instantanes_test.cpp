// Snapshots and the station-settings store, on a real SQLite file in a temporary folder: the key
// rules, the check order, replacement, the 8 MiB limit and unreadable stored texts.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "base/base.hpp"
#include "hors_ligne/file_ventes.hpp"
#include "hors_ligne/instantanes.hpp"
#include "support/poste_essai.hpp"

using poste::Json;

namespace {

// Both ids are lower-case UUIDs of 36 characters. Some tests use an upper-case or shortened copy,
// so changing a value here means changing those spellings too.
const std::string UTILISATEUR = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string ORGANISATION = "16fd2706-8baf-433b-82eb-8c7fada847da";

// Goes through the named command, as a caller of the station would, and hands over the arguments
// unchecked so that a test can send an invalid id or key and look at the refusal.
poste::Reponse enregistrer(essai::PosteEssai& p, const std::string& user_id, const std::string& cle,
                           const Json& contenu) {
  return p.appeler("instantane_enregistrer", {{"userId", user_id}, {"cle", cle}, {"contenu", contenu}});
}

poste::Reponse lire(essai::PosteEssai& p, const std::string& user_id, const std::string& cle) {
  return p.appeler("instantane_lire", {{"userId", user_id}, {"cle", cle}});
}

// Runs `op` on the station's connection and unwraps its result. A failure is recorded with EXPECT,
// since ASSERT can't be used in a function that returns a value; the caller then goes on with a
// default `T`. T has to be named at the call, because it can't be deduced from a lambda.
template <class T>
T sous_verrou(essai::PosteEssai& p, const std::function<poste::Resultat<T>(poste::sqlite::Connexion&)>& op) {
  auto r = poste::avec_base(p.base(), op);
  EXPECT_TRUE(r) << r.error();
  return r ? *r : T{};
}

// Every row of `instantanes`, to see that a refused call changed nothing.
Json lignes(essai::PosteEssai& p) {
  return sous_verrou<Json>(p, [](poste::sqlite::Connexion& c) -> poste::Resultat<Json> {
    // The fixed order lets two calls be compared with ==, and lets tests pick a row by its index.
    auto q = c.preparer("SELECT user_id, cle, contenu_json, enregistre_le FROM instantanes ORDER BY user_id, cle");
    if (!q) return poste::echec(q.error().texte);
    Json tout = Json::array();
    while (auto ligne = q->pas()) {
      if (!*ligne) break;
      tout.push_back(Json::array({q->texte(0), q->texte(1), q->texte(2), q->texte(3)}));
    }
    return tout;
  });
}

void sql(essai::PosteEssai& p, const std::string& texte) {
  (void)sous_verrou<bool>(p, [&](poste::sqlite::Connexion& c) -> poste::Resultat<bool> {
    if (auto e = c.executer(texte); !e) return poste::echec(e.error().texte);
    return true;
  });
}

// A JSON string whose compact text is exactly `taille` bytes, made of two-byte characters.
Json texte_de_taille(std::size_t taille) {
  // The two quotes of the JSON text count towards the size, and an odd size is made up with one
  // single-byte letter. For 9: (9 - 2) / 2 = 3 accented letters, 6 bytes, plus "x" and the quotes
  // = 9. `taille` must be at least 2, or the unsigned subtraction wraps round.
  std::string s;
  for (std::size_t i = 0; i < (taille - 2) / 2; ++i) s += "é";
  if (taille % 2) s += "x";
  return s;
}

TEST(InstantanesCles, FormesAccepteesEtRefusees) {
  const std::string majuscules = "16FD2706-8BAF-433B-82EB-8C7FADA847DA";
  // The organisation id is accepted in either case, whereas the fixed words are matched exactly:
  // "Poste" and "Personnel" are among the refusals below.
  for (const std::string& cle : {std::string("espaces"), std::string("poste:personnel"),
                                 std::string("comptoir:personnel"), "poste:" + ORGANISATION,
                                 "comptoir:" + majuscules}) {
    EXPECT_TRUE(poste::cle_instantane_valide(cle)) << cle;
  }
  for (const std::string& cle :
       {std::string("espaces:personnel"), std::string("espaces:"), std::string("poste"), std::string("poste:"),
        std::string("comptoir"), std::string("caisse:personnel"), std::string("Poste:personnel"),
        std::string("poste:Personnel"), std::string("poste:personnel:x"), std::string("poste::personnel"),
        std::string(""), std::string(":personnel"), std::string("Espaces"), std::string("espaces "),
        "poste:" + ORGANISATION + ":", "comptoir:" + ORGANISATION.substr(0, 35), "poste: " + ORGANISATION}) {
    EXPECT_FALSE(poste::cle_instantane_valide(cle)) << cle;
  }
}

TEST(Instantanes, VerificationsDansLOrdreEtRienNEstEcrit) {
  essai::PosteEssai p;
  // One row exists beforehand under the same user and key as the oversized case, so a refused save
  // that still wrote would show up in the final comparison.
  ASSERT_TRUE(enregistrer(p, UTILISATEUR, "espaces", Json::array({1})));
  const Json avant = lignes(p);
  struct Cas {
    std::string user_id;
    std::string cle;
    Json contenu;
    const char* message;
  };
  const Json trop = texte_de_taille(poste::TAILLE_MAX_INSTANTANE + 1);
  // Several cases break more than one rule, and the expected message tells which check comes
  // first. The third has a bad user, a bad key and oversized content, and must report the user;
  // the fourth has a valid user and must report the key rather than the size.
  const Cas cas[] = {
      {"", "espaces", 1, poste::MSG_PORTEE_PERSONNE},
      {"personnel", "espaces", 1, poste::MSG_PORTEE_PERSONNE},
      {UTILISATEUR.substr(1), "caisse", trop, poste::MSG_PORTEE_PERSONNE},
      {UTILISATEUR, "caisse:personnel", trop, poste::MSG_CLE_INSTANTANE},
      {UTILISATEUR, "espaces:personnel", 1, poste::MSG_CLE_INSTANTANE},
      {UTILISATEUR, "espaces", trop, poste::MSG_INSTANTANE_TROP_GRAND},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.user_id + " " + c.cle);
    auto r = enregistrer(p, c.user_id, c.cle, c.contenu);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.message);
    // A read carries no content, so the size case has nothing to refuse there: its user and key
    // are valid and would find the row saved at the start.
    if (c.message != poste::MSG_INSTANTANE_TROP_GRAND) {
      auto l = lire(p, c.user_id, c.cle);
      ASSERT_FALSE(l);
      EXPECT_EQ(l.error(), c.message);
    }
  }
  EXPECT_EQ(lignes(p), avant);
}

TEST(Instantanes, LeDernierEnregistrementRemplaceLePrecedent) {
  essai::PosteEssai p;
  // A key that was never saved reads as a successful null, and reading it creates no row.
  auto vide = lire(p, UTILISATEUR, "poste:personnel");
  ASSERT_TRUE(vide) << vide.error();
  EXPECT_EQ(*vide, nullptr);
  EXPECT_TRUE(lignes(p).empty());

  const Json premier{{"version", 1}, {"produits", Json::array({"a"})}};
  const Json second{{"version", 1}, {"z", 1}, {"a", "Café"}};  // member order kept
  ASSERT_TRUE(enregistrer(p, UTILISATEUR, "comptoir:" + ORGANISATION, premier));
  // Backdates the row so that the date check below proves the second save renewed the timestamp.
  sql(p, "UPDATE instantanes SET enregistre_le = '2000-01-01T00:00:00.000Z'");
  ASSERT_TRUE(enregistrer(p, UTILISATEUR, "comptoir:" + ORGANISATION, second));
  const Json l = lignes(p);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0][2], second.dump());
  // Compares as text: a stamp starting with "2026-" is longer than "2026" and so greater, while
  // the backdated one is smaller. The machine's clock must therefore be in 2026 or later.
  EXPECT_GT(l[0][3].get<std::string>(), "2026");
  EXPECT_EQ(l[0][3].get<std::string>().size(), std::string("2026-12-14T05:00:00.000Z").size());
  auto relu = lire(p, UTILISATEUR, "comptoir:" + ORGANISATION);
  ASSERT_TRUE(relu);
  EXPECT_EQ(relu->dump(), second.dump());

  // Any JSON value is a snapshot, null included.
  for (const Json& contenu : {Json(nullptr), Json(0), Json("texte"), Json::array()}) {
    ASSERT_TRUE(enregistrer(p, UTILISATEUR, "espaces", contenu));
    EXPECT_EQ(*lire(p, UTILISATEUR, "espaces"), contenu);
  }
}

TEST(Instantanes, UnUtilisateurEnMajusculesEstUnAutreUtilisateur) {
  essai::PosteEssai p;
  const std::string majuscules = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  ASSERT_TRUE(enregistrer(p, majuscules, "espaces", "M"));
  ASSERT_TRUE(enregistrer(p, UTILISATEUR, "espaces", "m"));
  EXPECT_EQ(*lire(p, majuscules, "espaces"), "M");
  EXPECT_EQ(*lire(p, UTILISATEUR, "espaces"), "m");
  // The upper-case id comes first because "F" sorts before "f" in SQLite's default byte order.
  EXPECT_EQ(lignes(p)[0][0], majuscules);  // stored as given
}

TEST(Instantanes, LaLimiteDeHuitMioSeCompteEnOctets) {
  essai::PosteEssai p;
  const Json juste = texte_de_taille(poste::TAILLE_MAX_INSTANTANE);
  // Checks the helper itself before relying on it. The text holds about half as many characters as
  // bytes, so a limit counted in characters would let the larger one below through.
  ASSERT_EQ(juste.dump().size(), poste::TAILLE_MAX_INSTANTANE);
  ASSERT_TRUE(enregistrer(p, UTILISATEUR, "poste:personnel", juste));
  EXPECT_EQ(*lire(p, UTILISATEUR, "poste:personnel"), juste);

  const Json avant = lignes(p);
  auto r = enregistrer(p, UTILISATEUR, "poste:personnel", texte_de_taille(poste::TAILLE_MAX_INSTANTANE + 1));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_INSTANTANE_TROP_GRAND);
  EXPECT_EQ(lignes(p), avant);  // the earlier snapshot stays
}

TEST(Instantanes, TexteIllisibleOuBaseAbsente) {
  essai::PosteEssai p;
  // Written directly in SQL, since a save through the command could not leave truncated JSON in
  // the table. The values follow the column order of the table.
  sql(p, "INSERT INTO instantanes VALUES ('" + UTILISATEUR + "', 'espaces', '{\"a\":', 'x')");
  auto r = lire(p, UTILISATEUR, "espaces");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("parse error"), std::string::npos) << r.error();
  // An unreadable text fails that one read, and the database is still reported as durable.
  EXPECT_EQ(p.appeler("base_etat")->at("durable"), true);

  // Deep nesting is refused on the way in and on the way out, without bringing the station down.
  const std::string profond = std::string(100000, '[') + std::string(100000, ']');
  auto e = p.appeler("instantane_enregistrer", Json::parse(R"({"userId":")" + UTILISATEUR +
                                                           R"(","cle":"espaces","contenu":)" + profond + "}"));
  ASSERT_FALSE(e);
  EXPECT_EQ(e.error(), "Instantané invalide : imbrication trop profonde.");
  // Reuses the row inserted above, which the refused save left in place; without a row the read
  // would return null instead of an error.
  sql(p, "UPDATE instantanes SET contenu_json = '" + profond + "'");
  r = lire(p, UTILISATEUR, "espaces");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "imbrication JSON trop profonde");

  // The commands are called directly with a context built by hand, because `appeler` would use the
  // test station's own working database. The user and key "x" are invalid as well, so the expected
  // message shows that the missing database is reported first.
  poste::Base sans_connexion(std::nullopt, std::nullopt);
  poste::Contexte contexte{sans_connexion, p.donnees(), p.donnees(), std::nullopt, nullptr};
  const Json arguments{{"userId", "x"}, {"cle", "x"}, {"contenu", 1}};
  for (const char* commande : {"instantane_enregistrer", "instantane_lire"}) {
    auto e = poste::trouver_commande(commande)->corps(contexte, poste::Arguments(arguments));
    ASSERT_FALSE(e);
    EXPECT_EQ(e.error(), poste::MSG_BASE_INDISPONIBLE);
  }
}

TEST(ReglagesPoste, LireEtRemplacerLeTexteDUnReglage) {
  essai::PosteEssai p;
  using Lu = std::optional<std::string>;
  auto lire_reglage = [&](const std::string& cle) {
    return sous_verrou<Lu>(p, [&](poste::sqlite::Connexion& c) { return poste::reglage_poste_lire(c, cle); });
  };
  // Returns the raw result instead of going through `sous_verrou`, which would count the refusal
  // expected below as a test failure.
  auto ecrire_reglage = [&](const std::string& cle, const std::string& texte) {
    return poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) {
      return poste::reglage_poste_enregistrer(c, cle, texte);
    });
  };
  EXPECT_EQ(lire_reglage("impression"), std::nullopt);
  ASSERT_TRUE(ecrire_reglage("impression", R"({"a":1})"));
  ASSERT_TRUE(ecrire_reglage("impression", R"({"a":2})"));
  EXPECT_EQ(lire_reglage("impression"), Lu(R"({"a":2})"));

  // The table admits only the key it knows; the refusal is SQLite's, in the station's wording.
  auto r = ecrire_reglage("autre", "{}");
  ASSERT_FALSE(r);
  // `rfind` from position 0 tests for a prefix, leaving the rest of SQLite's message free.
  EXPECT_EQ(r.error().rfind("Base locale : CHECK constraint failed", 0), 0u) << r.error();
  // Reading an unknown key is not an error: the constraint applies to writes, and the read just
  // finds no row.
  EXPECT_EQ(lire_reglage("autre"), std::nullopt);
}

}  // namespace
