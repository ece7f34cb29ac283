// The offline sales queue through the real command table and dispatcher, on a real SQLite file in a
// temporary folder: the checks and their order, the state machine and its Portee guard, the reads,
// unreadable stored rows, poste-commande carrying a sale at the size limit, and the table of cases
// shared with the interface's in-memory queue and shell double (tests/donnees/file_cas.json).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>

#include "base/base.hpp"
#include "hors_ligne/file_ventes.hpp"
#include "support/poste_essai.hpp"

using poste::Json;
using essai::vente_en_file;

namespace {

// Three distinct UUIDs in the 8-4-4-4-12 form. ORGANISATION serves as a workspace, and it begins
// with '1', so it sorts before "personnel"; the test of counts per workspace relies on that order.
const std::string CAISSIER = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string AUTRE_CAISSIER = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
const std::string ORGANISATION = "16fd2706-8baf-433b-82eb-8c7fada847da";

// The defaults give the first cashier in the "personnel" workspace. The guard tests change one
// argument at a time, so a refusal can be traced to the person or to the workspace.
Json portee(const std::string& user_id = CAISSIER, const std::string& espace = "personnel") {
  return Json{{"userId", user_id}, {"espace", espace}};
}


// The value is taken by copy and edited in place, so a variant of a sale can be written as a
// single expression inside a table of cases.
Json modifiee(Json v, const std::function<void(Json&)>& changer) {
  changer(v);
  return v;
}

// A sale whose compact text is exactly `taille` bytes, padded in its note with two-byte
// characters ("é"), so that a count in characters would differ from the count in bytes.
Json a_la_taille(Json v, std::size_t taille) {
  // The empty note goes in before measuring, so that its key, colon and quotes are already
  // counted. What is left to fill is then exactly the bytes of the note's text.
  v["note"] = "";
  // `taille` must be at least the size of the sale with its empty note, or this unsigned
  // subtraction wraps around. With 7 bytes left, the loop adds three "é" (6 bytes) and the odd
  // byte becomes one "x". dump() leaves "é" unescaped by default, so it counts for two bytes.
  const std::size_t reste = taille - v.dump().size();
  std::string note;
  for (std::size_t i = 0; i < reste / 2; ++i) note += "é";
  if (reste % 2) note += "x";
  v["note"] = note;
  return v;
}

Json vente_de_taille(const std::string& reference, std::size_t taille) { return a_la_taille(vente_en_file(reference), taille); }

// Runs SQL directly on the station's base, past the checks of the commands. That is how the tests
// plant unreadable rows, fixed time stamps or hundreds of sales. A failed ASSERT here leaves only
// this helper; the calling test goes on.
void sql(essai::PosteEssai& p, const std::string& texte) {
  auto r = poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    if (auto e = c.executer(texte); !e) return poste::echec(e.error().texte);
    return {};
  });
  ASSERT_TRUE(r) << r.error();
}

// Every row of `ventes`, column by column, to see that a call changed nothing.
Json lignes(essai::PosteEssai& p) {
  // The column order is a contract with ligne(), which reads these columns by position. Sorting by
  // reference makes two snapshots comparable with a plain ==, whatever order SQLite would
  // otherwise return.
  auto r = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<Json> {
    auto q = c.preparer(
        "SELECT reference, user_id, espace, cree_le, statut, numero_definitif, vente_json, enregistree_le, maj_le "
        "FROM ventes ORDER BY reference");
    if (!q) return poste::echec(q.error().texte);
    Json tout = Json::array();
    while (auto ligne = q->pas()) {
      if (!*ligne) break;
      Json l = Json::array();
      // A NULL column becomes a JSON null and not an empty text, so a missing final number stays
      // distinct from an empty one.
      for (int i = 0; i < 9; ++i) l.push_back(q->texte_ou_nul(i) ? Json(*q->texte_ou_nul(i)) : Json(nullptr));
      tout.push_back(l);
    }
    return tout;
  });
  // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded with
  // EXPECT_TRUE and a null is returned in place of the rows.
  EXPECT_TRUE(r) << r.error();
  return r ? *r : Json();
}

// The stored row of one sale as an object, or null.
Json ligne(essai::PosteEssai& p, const std::string& reference) {
  // Searches a full snapshot, and parses the sale text of the matching row only. Unreadable rows
  // under other references therefore do no harm, but asking for one of them by its own reference
  // would throw.
  for (const auto& l : lignes(p)) {
    if (l[0] == reference) {
      return Json{{"userId", l[1]},   {"espace", l[2]},          {"creeLe", l[3]},
                  {"statut", l[4]},   {"numeroDefinitif", l[5]}, {"vente", Json::parse(l[6].get<std::string>())},
                  {"enregistreeLe", l[7]}, {"majLe", l[8]}};
    }
  }
  return nullptr;
}

// Commands with nothing to report answer a JSON null, which is a success and not an absent result.
// The ASSERT returns before *r is read when the call failed.
void attendre_nul(const poste::Reponse& r) {
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json(nullptr));
}

// Compares the whole sentence, not a fragment, so changing a message breaks these tests. r->dump()
// is evaluated only when the assertion fails, which is when r does hold a value.
void attendre_echec(const poste::Reponse& r, const std::string& message) {
  ASSERT_FALSE(r) << r->dump();
  EXPECT_EQ(r.error(), message);
}

// Cases with a single fault pin each rule to its message; cases with two faults pin the order. For
// example, user "x" with workspace "Personnel" breaks both scope rules and must report the person,
// and a refused sale one byte too large must report its size before its status.
TEST(FileVerifications, ChaqueRegleDansSonOrdreEtRienNEstEcrit) {
  essai::PosteEssai p;
  // One byte over the longest accepted reference; the accepted case with 100 'Z' is the other side
  // of that limit.
  const std::string r101(101, 'a');
  struct Cas {
    const char* quoi;
    Json portee;
    Json vente;
    const char* message;  // nullptr: accepted
  };
  const Cas cas[] = {
      {"typique", portee(), vente_en_file("A-1"), nullptr},
      {"uuid en majuscules et espace organisation", portee("0F8FAD5B-D9CB-469F-A165-70867728950E", ORGANISATION),
       vente_en_file("A-2"), nullptr},
      {"référence de 100 octets", portee(), vente_en_file(std::string(100, 'Z')), nullptr},
      {"creeLe de 40 octets", portee(), vente_en_file("A-3", "en_attente", std::string(40, '2')), nullptr},
      {"userId vide", portee(""), vente_en_file("B-1"), poste::MSG_PORTEE_PERSONNE},
      {"userId sans tiret", portee("0f8fad5bd9cb469fa16570867728950e0000"), vente_en_file("B-1"), poste::MSG_PORTEE_PERSONNE},
      {"userId tiret déplacé", portee("0f8fad5-bd9cb-469f-a165-70867728950e"), vente_en_file("B-1"),
       poste::MSG_PORTEE_PERSONNE},
      {"userId non hexadécimal", portee("0f8fad5b-d9cb-469f-a165-70867728950g"), vente_en_file("B-1"),
       poste::MSG_PORTEE_PERSONNE},
      {"userId trop long", portee(CAISSIER + "0"), vente_en_file("B-1"), poste::MSG_PORTEE_PERSONNE},
      {"personne avant espace", portee("x", "Personnel"), vente_en_file("B-1"), poste::MSG_PORTEE_PERSONNE},
      {"Personnel", portee(CAISSIER, "Personnel"), vente_en_file("B-1"), poste::MSG_PORTEE_ESPACE},
      {"espace vide", portee(CAISSIER, ""), vente_en_file("B-1"), poste::MSG_PORTEE_ESPACE},
      {"espace organisation tronqué", portee(CAISSIER, ORGANISATION.substr(1)), vente_en_file("B-1"),
       poste::MSG_PORTEE_ESPACE},
      {"portée avant vente", portee(CAISSIER, "x"), Json::array(), poste::MSG_PORTEE_ESPACE},
      {"tableau", portee(), Json::array({vente_en_file("B-1")}), poste::MSG_VENTE_OBJET},
      {"texte", portee(), "B-1", poste::MSG_VENTE_OBJET},
      {"nul", portee(), nullptr, poste::MSG_VENTE_OBJET},
      {"sans référence", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v.erase("reference"); }),
       poste::MSG_VENTE_REFERENCE_ABSENTE},
      {"référence nombre", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v["reference"] = 12; }),
       poste::MSG_VENTE_REFERENCE_ABSENTE},
      {"A_1", portee(), vente_en_file("A_1"), poste::MSG_REFERENCE_INVALIDE},
      {"A 1", portee(), vente_en_file("A 1"), poste::MSG_REFERENCE_INVALIDE},
      {"référence vide", portee(), vente_en_file(""), poste::MSG_REFERENCE_INVALIDE},
      {"référence de 101 octets", portee(), vente_en_file(r101), poste::MSG_REFERENCE_INVALIDE},
      {"référence accentuée", portee(), vente_en_file("VENTE-é"), poste::MSG_REFERENCE_INVALIDE},
      {"référence avant le reste", portee(), modifiee(vente_en_file("A_1"), [](Json& v) { v.erase("lignes"); }),
       poste::MSG_REFERENCE_INVALIDE},
      {"sans creeLe", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v.erase("creeLe"); }),
       poste::MSG_VENTE_CREE_LE_ABSENT},
      {"creeLe nul", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v["creeLe"] = nullptr; }),
       poste::MSG_VENTE_CREE_LE_ABSENT},
      {"creeLe de 41 octets", portee(), vente_en_file("B-1", "en_attente", std::string(41, '2')),
       poste::MSG_VENTE_CREE_LE_ILLISIBLE},
      {"sans statut", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v.erase("statut"); }),
       poste::MSG_VENTE_STATUT_ABSENT},
      {"statut nombre", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v["statut"] = 1; }),
       poste::MSG_VENTE_STATUT_ABSENT},
      {"statut final", portee(), vente_en_file("B-1", "synchronisee"), poste::MSG_VENTE_STATUT_INCONNU},
      {"statut en majuscules", portee(), vente_en_file("B-1", "EN_ATTENTE"), poste::MSG_VENTE_STATUT_INCONNU},
      {"sans lignes", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v.erase("lignes"); }),
       poste::MSG_VENTE_SANS_LIGNE},
      {"lignes vides", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v["lignes"] = Json::array(); }),
       poste::MSG_VENTE_SANS_LIGNE},
      {"lignes objet", portee(), modifiee(vente_en_file("B-1"), [](Json& v) { v["lignes"] = Json::object(); }),
       poste::MSG_VENTE_SANS_LIGNE},
      {"refusée à l'entrée", portee(), vente_en_file("B-1", "refusee"), poste::MSG_ENTREE_EN_ATTENTE},
      {"taille avant statut d'entrée", portee(),
       a_la_taille(vente_en_file("B-1", "refusee"), poste::TAILLE_MAX_VENTE + 1),
       poste::MSG_VENTE_TROP_GRANDE},
  };
  // The cases share one station. Accepted ones need references of their own, because a repeated
  // reference adds no row and the size check would fail. The refused ones can reuse "B-1" since it
  // is never stored.
  for (const auto& c : cas) {
    const Json avant = lignes(p);
    auto r = p.appeler("file_ajouter", {{"portee", c.portee}, {"vente", c.vente}});
    // A refusal must leave the stored rows identical in every column read by lignes(), while an
    // accepted sale must add exactly one row.
    if (c.message) {
      attendre_echec(r, c.message);
      EXPECT_EQ(lignes(p), avant) << c.quoi;
    } else {
      attendre_nul(r);
      EXPECT_EQ(lignes(p).size(), avant.size() + 1) << c.quoi;
    }
  }
}

TEST(FileVerifications, ArgumentsDesAutresCommandes) {
  essai::PosteEssai p;
  // A-1 is queued and then refused because a refused sale can be synchronised, put back or
  // withdrawn. The commands below that name it would thus have something to change if their bad
  // argument were let through.
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("A-1")}}));
  ASSERT_TRUE(p.appeler("file_consigner", {{"portee", portee()}, {"vente", vente_en_file("A-1", "refusee")}}));
  const Json avant = lignes(p);
  struct Cas {
    const char* commande;
    Json arguments;
    std::string message;
  };
  const Cas cas[] = {
      {"file_consigner", {{"portee", portee("x")}, {"vente", vente_en_file("A-1")}}, poste::MSG_PORTEE_PERSONNE},
      {"file_consigner", {{"portee", portee()}, {"vente", vente_en_file("A-1", "retiree")}}, poste::MSG_VENTE_STATUT_INCONNU},
      {"file_consigner", {{"portee", portee()}, {"vente", vente_de_taille("A-1", poste::TAILLE_MAX_VENTE + 1)}},
       poste::MSG_VENTE_TROP_GRANDE},
      {"file_synchronisee", {{"portee", portee(CAISSIER, "x")}, {"reference", "A-1"}, {"numeroDefinitif", "7"}},
       poste::MSG_PORTEE_ESPACE},
      {"file_synchronisee", {{"portee", portee()}, {"reference", "A_1"}, {"numeroDefinitif", ""}},
       poste::MSG_REFERENCE_INVALIDE},
      {"file_synchronisee", {{"portee", portee()}, {"reference", "A-1"}, {"numeroDefinitif", ""}},
       poste::MSG_NUMERO_DEFINITIF},
      {"file_synchronisee",
       {{"portee", portee()}, {"reference", "A-1"}, {"numeroDefinitif", std::string(65, '9')}},
       poste::MSG_NUMERO_DEFINITIF},
      {"file_remettre_en_attente", {{"portee", portee("")}, {"reference", "A-1"}}, poste::MSG_PORTEE_PERSONNE},
      {"file_remettre_en_attente", {{"portee", portee()}, {"reference", ""}}, poste::MSG_REFERENCE_INVALIDE},
      {"file_retirer", {{"portee", portee()}, {"reference", "A 1"}}, poste::MSG_REFERENCE_INVALIDE},
      {"file_lire", {{"portee", portee(CAISSIER, "PERSONNEL")}}, poste::MSG_PORTEE_ESPACE},
      {"file_historique", {{"portee", portee("u")}, {"limite", 10}}, poste::MSG_PORTEE_PERSONNE},
      {"file_compter_par_espace", {{"userId", "personnel"}}, poste::MSG_PORTEE_PERSONNE},
      {"file_apercu", {{"portee", portee(CAISSIER, "Personnel")}, {"limite", 10}}, poste::MSG_PORTEE_ESPACE},
  };
  for (const auto& c : cas) {
    // The inner parentheses matter: " " + dump() gives a std::string first, and only then can the
    // const char* be joined to it. Without them, two pointers would be added, which does not
    // compile.
    SCOPED_TRACE(c.commande + (" " + c.arguments.dump()));
    attendre_echec(p.appeler(c.commande, c.arguments), c.message);
    // The snapshot is taken once before the loop, so a change made by one case would also show in
    // those after it.
    EXPECT_EQ(lignes(p), avant);
  }
  // A 64-byte number is the longest accepted.
  attendre_nul(p.appeler("file_synchronisee",
                         {{"portee", portee()}, {"reference", "A-1"}, {"numeroDefinitif", std::string(64, '9')}}));
  EXPECT_EQ(ligne(p, "A-1")["numeroDefinitif"], std::string(64, '9'));
}

TEST(FileVerifications, ConversionDesArgumentsAvantLeCorps) {
  essai::PosteEssai p;
  // A negative number and a number written as text are both refused while the argument is
  // converted. The error must name the argument between backquotes; the rest of its wording is
  // left free.
  for (const Json& limite : {Json(-1), Json("10")}) {
    auto r = p.appeler("file_historique", {{"portee", portee()}, {"limite", limite}});
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("`limite`"), std::string::npos) << r.error();
  }
  auto r = p.appeler("file_lire", Json::object());
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().find("`portee`"), std::string::npos) << r.error();
  // The shell refuses other windows before anything reaches the base.
  EXPECT_FALSE(p.appeler("file_lire", {{"portee", portee()}}, "afficheur"));
}

TEST(FileTaille, LaLimiteSeCompteEnOctetsDuTexteCompact) {
  essai::PosteEssai p;
  const Json juste = vente_de_taille("T-1", poste::TAILLE_MAX_VENTE);
  // Checks the helper itself: if the padding were a byte short, the acceptance below would say
  // nothing about the limit.
  ASSERT_EQ(juste.dump().size(), poste::TAILLE_MAX_VENTE);
  attendre_nul(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", juste}}));
  EXPECT_EQ(ligne(p, "T-1")["vente"], juste);

  const Json avant = lignes(p);
  attendre_echec(p.appeler("file_ajouter",
                           {{"portee", portee()}, {"vente", vente_de_taille("T-2", poste::TAILLE_MAX_VENTE + 1)}}),
                 poste::MSG_VENTE_TROP_GRANDE);
  EXPECT_EQ(lignes(p), avant);

  // file_consigner takes the same limit.
  const Json refusee = a_la_taille(vente_en_file("T-1", "refusee"), poste::TAILLE_MAX_VENTE);
  ASSERT_EQ(refusee.dump().size(), poste::TAILLE_MAX_VENTE);
  attendre_nul(p.appeler("file_consigner", {{"portee", portee()}, {"vente", refusee}}));
  EXPECT_EQ(ligne(p, "T-1")["statut"], "refusee");
}

TEST(FileAjouter, UneReferenceDejaEnFileNeChangeRien) {
  essai::PosteEssai p;
  attendre_nul(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("R-1")}}));
  const Json premiere = ligne(p, "R-1");
  EXPECT_EQ(premiere["statut"], "en_attente");
  EXPECT_EQ(premiere["numeroDefinitif"], nullptr);
  // On insertion both time stamps carry the same value; later changes move majLe and leave
  // enregistreeLe as it was.
  EXPECT_EQ(premiere["enregistreeLe"], premiere["majLe"]);
  EXPECT_EQ(premiere["creeLe"], "2026-12-14T05:00:00.000Z");
  const Json avant = lignes(p);

  // The second sale differs in creation time and total, so an overwrite would show in the
  // snapshot. The call still answers null, which lets a caller repeat it after losing the first
  // answer.
  Json autre = vente_en_file("R-1", "en_attente", "2026-12-15T00:00:00.000Z");
  autre["total"] = 99;
  attendre_nul(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", autre}}));
  // The reference is unique across the whole table and not per scope: another cashier in another
  // workspace gets the same silent null, and the first row keeps its owner.
  attendre_nul(p.appeler("file_ajouter", {{"portee", portee(AUTRE_CAISSIER, ORGANISATION)}, {"vente", autre}}));
  EXPECT_EQ(lignes(p), avant);
}

// The states a test sale can be brought to, through the commands themselves.
enum class Etat { EnAttente, Refusee, Synchronisee, Retiree };

// Brings a fresh sale to a state by the same path a real one takes, always under the default
// scope. A withdrawn sale has to pass through refused, because file_retirer accepts no other
// starting state. `reference` must be new, since queuing an existing one would leave its old state
// in place.
void amener(essai::PosteEssai& p, const std::string& reference, Etat etat) {
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file(reference)}}));
  if (etat == Etat::EnAttente) return;
  if (etat == Etat::Synchronisee) {
    ASSERT_TRUE(p.appeler("file_synchronisee",
                          {{"portee", portee()}, {"reference", reference}, {"numeroDefinitif", "N-1"}}));
    return;
  }
  Json refusee = vente_en_file(reference, "refusee");
  // One attempt here against the two sent later by the transitions test: the difference lets that
  // test see that the sale's text was replaced.
  refusee["tentatives"] = 1;
  refusee["motif"] = "Stock insuffisant";
  ASSERT_TRUE(p.appeler("file_consigner", {{"portee", portee()}, {"vente", refusee}}));
  if (etat == Etat::Retiree) {
    ASSERT_TRUE(p.appeler("file_retirer", {{"portee", portee()}, {"reference", reference}}));
  }
}

// The table fixes two ways of refusing. file_consigner, file_synchronisee and
// file_remettre_en_attente answer null when the state or the scope does not fit, and change
// nothing. file_retirer answers an error in the same situations, so its caller learns that the
// sale was not withdrawn.
TEST(FileEtats, TransitionsEtGardes) {
  essai::PosteEssai p;
  enum class Cmd { ConsignerEnAttente, ConsignerRefusee, Synchroniser, Remettre, Retirer };
  enum class Qui { Meme, AutreCaissier, AutreEspace };
  struct Cas {
    Etat depart;
    Cmd commande;
    Qui qui;
    const char* statut_final;
    const char* message;  // nullptr: answers null
  };
  const char* retrait = poste::MSG_RETRAIT_REFUSE;
  const Cas cas[] = {
      {Etat::EnAttente, Cmd::ConsignerRefusee, Qui::Meme, "refusee", nullptr},
      {Etat::EnAttente, Cmd::ConsignerEnAttente, Qui::Meme, "en_attente", nullptr},
      {Etat::Refusee, Cmd::ConsignerEnAttente, Qui::Meme, "en_attente", nullptr},
      {Etat::Synchronisee, Cmd::ConsignerRefusee, Qui::Meme, "synchronisee", nullptr},
      {Etat::Retiree, Cmd::ConsignerEnAttente, Qui::Meme, "retiree", nullptr},
      {Etat::EnAttente, Cmd::ConsignerRefusee, Qui::AutreCaissier, "en_attente", nullptr},
      {Etat::EnAttente, Cmd::Synchroniser, Qui::Meme, "synchronisee", nullptr},
      {Etat::Refusee, Cmd::Synchroniser, Qui::Meme, "synchronisee", nullptr},
      {Etat::Synchronisee, Cmd::Synchroniser, Qui::Meme, "synchronisee", nullptr},
      {Etat::Retiree, Cmd::Synchroniser, Qui::Meme, "retiree", nullptr},
      {Etat::EnAttente, Cmd::Synchroniser, Qui::AutreEspace, "en_attente", nullptr},
      {Etat::Refusee, Cmd::Synchroniser, Qui::AutreCaissier, "refusee", nullptr},
      {Etat::Refusee, Cmd::Remettre, Qui::Meme, "en_attente", nullptr},
      {Etat::EnAttente, Cmd::Remettre, Qui::Meme, "en_attente", nullptr},
      {Etat::Synchronisee, Cmd::Remettre, Qui::Meme, "synchronisee", nullptr},
      {Etat::Refusee, Cmd::Remettre, Qui::AutreEspace, "refusee", nullptr},
      {Etat::Refusee, Cmd::Retirer, Qui::Meme, "retiree", nullptr},
      {Etat::EnAttente, Cmd::Retirer, Qui::Meme, "en_attente", retrait},
      {Etat::Synchronisee, Cmd::Retirer, Qui::Meme, "synchronisee", retrait},
      {Etat::Retiree, Cmd::Retirer, Qui::Meme, "retiree", retrait},
      {Etat::Refusee, Cmd::Retirer, Qui::AutreCaissier, "refusee", retrait},
      {Etat::Refusee, Cmd::Retirer, Qui::AutreEspace, "refusee", retrait},
  };
  int n = 0;
  for (const auto& c : cas) {
    // A new reference per case, from E-1 on, lets the cases share one station without inheriting
    // each other's state. It also names the failing case in the trace.
    const std::string reference = "E-" + std::to_string(++n);
    SCOPED_TRACE(reference);
    amener(p, reference, c.depart);
    // Each foreign scope differs from the owner's in one part only: another cashier with the same
    // workspace, or the same cashier with another workspace. A guard that compared just one of the
    // two would fail one of these cases.
    const Json qui = c.qui == Qui::Meme           ? portee()
                     : c.qui == Qui::AutreCaissier ? portee(AUTRE_CAISSIER)
                                                   : portee(CAISSIER, ORGANISATION);
    const Json avant = ligne(p, reference);
    poste::Reponse r;
    switch (c.commande) {
      case Cmd::ConsignerEnAttente:
      case Cmd::ConsignerRefusee: {
        Json v = vente_en_file(reference, c.commande == Cmd::ConsignerRefusee ? "refusee" : "en_attente");
        // Two attempts make the sent sale differ from the stored one even when the status is the
        // same. A waiting sale recorded again as waiting keeps its status, yet its text must
        // change.
        v["tentatives"] = 2;
        r = p.appeler("file_consigner", {{"portee", qui}, {"vente", v}});
        break;
      }
      case Cmd::Synchroniser:
        r = p.appeler("file_synchronisee", {{"portee", qui}, {"reference", reference}, {"numeroDefinitif", "N-2"}});
        break;
      case Cmd::Remettre: r = p.appeler("file_remettre_en_attente", {{"portee", qui}, {"reference", reference}}); break;
      case Cmd::Retirer: r = p.appeler("file_retirer", {{"portee", qui}, {"reference", reference}}); break;
    }
    if (c.message) {
      attendre_echec(r, c.message);
    } else {
      attendre_nul(r);
    }
    const Json apres = ligne(p, reference);
    EXPECT_EQ(apres["statut"], c.statut_final);
    // A change of the sale's text alone counts as movement, so recording a waiting sale as waiting
    // goes through the time stamp checks below.
    const bool bouge = apres["statut"] != avant["statut"] || apres["vente"] != avant["vente"];
    // Movement is forbidden for a foreign scope or an error. For the owner with a null answer it
    // is left open here, because a finished sale also answers null without moving; the expected
    // status and the comparisons below settle those cases.
    if (c.qui != Qui::Meme || c.message) {
      EXPECT_FALSE(bouge);
    }
    if (bouge) {
      // Two commands can fall within the same millisecond, hence >= and not >. The stamps are
      // fixed-width texts from the year down, so comparing them as text compares them as times.
      EXPECT_GE(apres["majLe"], avant["majLe"]);
      EXPECT_EQ(apres["enregistreeLe"], avant["enregistreeLe"]);
    } else {
      EXPECT_EQ(apres, avant);  // time stamp and number included
    }
    // Only a sale that moved takes the new number. A sale already synchronised as "N-1" and sent
    // "N-2" does not move, and the whole-row comparison above has checked that it keeps "N-1".
    if (c.commande == Cmd::Synchroniser && bouge) {
      EXPECT_EQ(apres["numeroDefinitif"], "N-2");
    }
  }
}

// A mark is committed without its own flush; the sales queued after it must still be flushed.
TEST(FileEtats, UneMarqueLaisseLesVentesSuivantesVideesSurLeDisque) {
  essai::PosteEssai p;
  attendre_nul(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("M-1")}}));
  attendre_nul(p.appeler("file_synchronisee", {{"portee", portee()}, {"reference", "M-1"}, {"numeroDefinitif", "T-1"}}));
  auto niveau = poste::avec_base(p.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<std::int64_t> {
    auto n = c.entier_scalaire("PRAGMA synchronous");
    if (!n) return poste::echec(n.error().texte);
    return *n;
  });
  ASSERT_TRUE(niveau) << niveau.error();
  EXPECT_EQ(*niveau, 2) << "FULL";
  EXPECT_EQ(ligne(p, "M-1")["numeroDefinitif"], "T-1");
}

TEST(FileEtats, ConsignerSansLigneNInserePas) {
  essai::PosteEssai p;
  // file_consigner only updates. With no row under that reference it answers null, as for a
  // finished sale, and creates nothing.
  attendre_nul(p.appeler("file_consigner", {{"portee", portee()}, {"vente", vente_en_file("X-1", "refusee")}}));
  EXPECT_TRUE(lignes(p).empty());
}

TEST(FileEtats, RemettreEnAttenteEffaceLeMotifEtGardeLeReste) {
  essai::PosteEssai p;
  amener(p, "M-1", Etat::Refusee);
  // M-2 is stored without a "motif" member while M-1 has one with a text. Putting them back must
  // give "motif": null in both, so the member is added when missing and emptied when present.
  Json sans_motif = vente_en_file("M-2", "refusee");
  sans_motif.erase("motif");
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("M-2")}}));
  ASSERT_TRUE(p.appeler("file_consigner", {{"portee", portee()}, {"vente", sans_motif}}));

  for (const char* reference : {"M-1", "M-2"}) {
    SCOPED_TRACE(reference);
    const Json avant = ligne(p, reference)["vente"];
    attendre_nul(p.appeler("file_remettre_en_attente", {{"portee", portee()}, {"reference", reference}}));
    const Json apres = ligne(p, reference);
    EXPECT_EQ(apres["statut"], "en_attente");
    // The expected sale is the stored one with two members changed. Any other member lost or
    // altered by the command would break the equality.
    Json attendue = avant;
    attendue["statut"] = "en_attente";
    attendue["motif"] = nullptr;
    EXPECT_EQ(apres["vente"], attendue);
  }
  EXPECT_EQ(ligne(p, "M-1")["vente"]["tentatives"], 1);
}

TEST(FileLectures, EnAttenteDeLaPorteeDuPlusAncienAuPlusRecent) {
  essai::PosteEssai p;
  const Json moi = portee(CAISSIER, ORGANISATION);
  // Inserted in an order that matches neither their creation times nor their references. Expected
  // is L-1, L-2b, L-2a, L-3: sorting by reference would put L-2a before L-2b, and keeping
  // insertion order would put L-3 first.
  for (const auto& [reference, cree_le] : std::vector<std::pair<std::string, std::string>>{
           {"L-3", "2026-12-14T09:00:00.000Z"},
           {"L-1", "2026-12-14T07:00:00.000Z"},
           {"L-2b", "2026-12-14T08:00:00.000Z"},
           {"L-2a", "2026-12-14T08:00:00.000Z"}}) {
    ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", moi}, {"vente", vente_en_file(reference, "en_attente", cree_le)}}));
  }
  // Same creeLe: the sale inserted first comes first, whatever the clock's resolution.
  sql(p, "UPDATE ventes SET enregistree_le = '2026-12-14T08:00:01.000Z' WHERE reference = 'L-2b'");
  sql(p, "UPDATE ventes SET enregistree_le = '2026-12-14T08:00:02.000Z' WHERE reference = 'L-2a'");
  // L-3 becomes refused and must stay in the list at its place by creation time: file_lire returns
  // waiting and refused sales together, without grouping them by state.
  Json refusee = vente_en_file("L-3", "refusee", "2026-12-14T09:00:00.000Z");
  ASSERT_TRUE(p.appeler("file_consigner", {{"portee", moi}, {"vente", refusee}}));
  // Not listed: finished sales, and other cashiers' or workspaces' queues.
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", moi}, {"vente", vente_en_file("L-0", "en_attente", "2020")}}));
  // L-0 was created in "2020", so it would come first in the list if synchronised sales were not
  // filtered out.
  ASSERT_TRUE(p.appeler("file_synchronisee", {{"portee", moi}, {"reference", "L-0"}, {"numeroDefinitif", "1"}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(CAISSIER)}, {"vente", vente_en_file("P-1")}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(AUTRE_CAISSIER, ORGANISATION)}, {"vente", vente_en_file("P-2")}}));

  auto r = p.appeler("file_lire", {{"portee", moi}});
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> ordre;
  for (const auto& v : *r) ordre.push_back(v["reference"]);
  EXPECT_EQ(ordre, (std::vector<std::string>{"L-1", "L-2b", "L-2a", "L-3"}));
  EXPECT_EQ((*r)[3], refusee);  // the sale exactly as stored, member order included
  EXPECT_EQ((*r)[3].dump(), refusee.dump());

  // This cashier does have a queued sale, P-2, but in the organisation's workspace. Under
  // "personnel" the answer is an empty array and not null.
  auto vide = p.appeler("file_lire", {{"portee", portee(AUTRE_CAISSIER)}});
  ASSERT_TRUE(vide);
  EXPECT_EQ(*vide, Json::array());
}

TEST(FileLectures, HistoriqueDuPlusRecentEtPlafonne) {
  // Row i is stamped i seconds after 05:00:00, so a higher number is more recent: 205 gives 3
  // minutes 25 seconds, hence 05:03:25. Odd rows are synchronised with the number 'N' || i; even
  // ones are withdrawn and have none.
  essai::PosteEssai p;
  // 205 finished sales of the scope, with distinct maj_le, plus one of another scope and one pending.
  sql(p,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 205) "
      "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, numero_definitif, vente_json, "
      "enregistree_le, maj_le) SELECT 'H-' || i, '" + CAISSIER + "', 'personnel', 'c', "
      "CASE WHEN i % 2 THEN 'synchronisee' ELSE 'retiree' END, CASE WHEN i % 2 THEN 'N' || i END, "
      "json_object('reference', 'H-' || i), 'e', printf('2026-12-14T05:%02d:%02d.000Z', i / 60, i % 60) FROM n");
  // Both extra rows are dated 2030, later than the 205 others. If the filter on the cashier or on
  // the state failed, they would head the history. These inserts name no columns, so they depend
  // on the order of the table's nine columns.
  sql(p, "INSERT INTO ventes VALUES ('Z-1', '" + AUTRE_CAISSIER +
             "', 'personnel', 'c', 'synchronisee', '1', '{}', 'e', '2030-01-01T00:00:00.000Z')");
  sql(p, "INSERT INTO ventes VALUES ('Z-2', '" + CAISSIER +
             "', 'personnel', 'c', 'en_attente', NULL, '{}', 'e', '2030-01-01T00:00:00.000Z')");

  auto historique = [&](std::uint32_t limite) {
    auto r = p.appeler("file_historique", {{"portee", portee()}, {"limite", limite}});
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  };
  // Zero is a real limit and gives an empty list. The largest 32-bit value must be capped like
  // 1000: read as a signed number it would be -1, which SQLite takes as no limit at all.
  EXPECT_EQ(historique(0), Json::array());
  EXPECT_EQ(historique(1000).size(), poste::LIMITE_MAX_HISTORIQUE);
  EXPECT_EQ(historique(4294967295u).size(), poste::LIMITE_MAX_HISTORIQUE);
  const Json deux = historique(2);
  ASSERT_EQ(deux.size(), 2u);
  EXPECT_EQ(deux[0].dump(),
            R"({"vente":{"reference":"H-205"},"statut":"synchronisee","numeroDefinitif":"N205","majLe":"2026-12-14T05:03:25.000Z"})");
  EXPECT_EQ(deux[1].dump(),
            R"({"vente":{"reference":"H-204"},"statut":"retiree","numeroDefinitif":null,"majLe":"2026-12-14T05:03:24.000Z"})");
  // The 200 most recent of 205 run from H-205 down to H-6, so the five oldest are cut off.
  EXPECT_EQ(historique(200).back()["vente"]["reference"], "H-6");
}

TEST(FileLectures, ComptesParEspace) {
  essai::PosteEssai p;
  // Begins with 'f', between the '1' of ORGANISATION and the 'p' of "personnel". Its sale is
  // queued first, so the expected order can only come from sorting the workspaces.
  const std::string org_b = "ffffffff-8baf-433b-82eb-8c7fada847da";
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(CAISSIER, org_b)}, {"vente", vente_en_file("C-1")}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(CAISSIER, ORGANISATION)}, {"vente", vente_en_file("C-2")}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(CAISSIER, ORGANISATION)}, {"vente", vente_en_file("C-3")}}));
  ASSERT_TRUE(p.appeler("file_consigner", {{"portee", portee(CAISSIER, ORGANISATION)}, {"vente", vente_en_file("C-3", "refusee")}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("C-4")}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("C-5")}}));
  ASSERT_TRUE(p.appeler("file_synchronisee", {{"portee", portee()}, {"reference", "C-5"}, {"numeroDefinitif", "9"}}));
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", portee(AUTRE_CAISSIER)}, {"vente", vente_en_file("C-6")}}));

  // Waiting and refused sales both count: C-2 and C-3 give ORGANISATION its 2. C-5 is synchronised
  // and C-6 belongs to the other cashier, so "personnel" keeps only C-4.
  auto r = p.appeler("file_compter_par_espace", {{"userId", CAISSIER}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), "[[\"" + ORGANISATION + "\",2],[\"" + org_b + "\",1],[\"personnel\",1]]");
  auto aucun = p.appeler("file_compter_par_espace", {{"userId", "00000000-0000-0000-0000-000000000000"}});
  ASSERT_TRUE(aucun);
  EXPECT_EQ(*aucun, Json::array());
}

// The page's refresh: exact counts of the whole scope, whatever the excerpt's limit, and the excerpt
// with the refused sales first, each state oldest first, in the order file_lire gives.
TEST(FileLectures, ApercuComptesEtPremieresVentes) {
  essai::PosteEssai p;
  // Row i is created 300 - i minutes after midnight, so a higher number is older: A-250 at 00:50,
  // A-1 at 04:59. Multiples of 50 are refused, which gives 5 refused and 245 waiting sales; A-0,
  // queued further down, brings the waiting ones to 246.
  const Json moi = portee(CAISSIER, ORGANISATION);
  sql(p,
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 250) "
      "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
      "SELECT 'A-' || i, '" + CAISSIER + "', '" + ORGANISATION + "', printf('2026-12-14T%02d:%02d:00.000Z', "
      "(300 - i) / 60, (300 - i) % 60), CASE WHEN i % 50 = 0 THEN 'refusee' ELSE 'en_attente' END, "
      "json_object('reference', 'A-' || i, 'statut', CASE WHEN i % 50 = 0 THEN 'refusee' ELSE 'en_attente' END), "
      "'e', 'm' FROM n");
  // Outside the scope or no longer pending: never counted nor listed.
  sql(p, "INSERT INTO ventes VALUES ('B-1', '" + CAISSIER + "', 'personnel', 'c', 'en_attente', NULL, '{}', 'e', 'm')");
  sql(p, "INSERT INTO ventes VALUES ('B-2', '" + AUTRE_CAISSIER + "', '" + ORGANISATION +
             "', 'c', 'refusee', NULL, '{}', 'e', 'm')");
  // The empty creation time sorts before any other text, so this synchronised sale would come
  // first if the state were not filtered.
  sql(p, "INSERT INTO ventes VALUES ('B-3', '" + CAISSIER + "', '" + ORGANISATION +
             "', '', 'synchronisee', '1', '{}', 'e', 'm')");
  ASSERT_TRUE(p.appeler("file_ajouter", {{"portee", moi}, {"vente", vente_en_file("A-0", "en_attente", "2026-12-15")}}));

  auto apercu = [&](std::uint32_t limite) {
    auto r = p.appeler("file_apercu", {{"portee", moi}, {"limite", limite}});
    EXPECT_TRUE(r) << r.error();
    return r ? *r : Json();
  };
  auto references = [](const Json& ventes) {
    std::vector<std::string> r;
    for (const auto& v : ventes) r.push_back(v["reference"]);
    return r;
  };
  // The limit applies to each state separately: three refused sales, then three waiting ones, six
  // in all. A-250 and A-200 are refused, so the waiting ones start at A-249. The counts ignore the
  // limit.
  const Json trois = apercu(3);
  EXPECT_EQ(trois["enAttente"], 246);
  EXPECT_EQ(trois["refusees"], 5);
  EXPECT_EQ(references(trois["ventes"]),
            (std::vector<std::string>{"A-250", "A-200", "A-150", "A-249", "A-248", "A-247"}));
  EXPECT_EQ(apercu(0)["ventes"], Json::array());
  EXPECT_EQ(apercu(0)["enAttente"], 246);
  // Capped at 200 of each state; the newest waiting sale is the one queued through the command.
  const Json tout = apercu(4294967295u);
  // The five refused sales all fit, and the 246 waiting ones are cut to the cap. Refused sales
  // take no room from the waiting ones.
  EXPECT_EQ(tout["ventes"].size(), 5u + poste::LIMITE_MAX_APERCU);
  // The same sales, in the same order, as file_lire's first 200 of each state.
  std::vector<std::string> attendues;
  const auto lues = p.appeler("file_lire", {{"portee", moi}});
  ASSERT_TRUE(lues) << lues.error();
  for (const char* statut : {"refusee", "en_attente"}) {
    std::size_t n = 0;
    for (const auto& v : *lues) {
      // n++ runs only when the status matches, so n counts the sales of the current state and not
      // the rows passed over. It restarts at zero for the second state.
      if (v["statut"] == statut && n++ < poste::LIMITE_MAX_APERCU) attendues.push_back(v["reference"]);
    }
  }
  EXPECT_EQ(references(tout["ventes"]), attendues);
  EXPECT_EQ(tout["ventes"][0].dump(), R"({"reference":"A-250","statut":"refusee"})");

  const Json vide = *p.appeler("file_apercu", {{"portee", portee(AUTRE_CAISSIER)}, {"limite", 10}});
  // An empty scope still answers the complete object, with two zeros and an empty array, so the
  // page has no missing member to handle.
  EXPECT_EQ(vide.dump(), R"({"enAttente":0,"refusees":0,"ventes":[]})");
}

TEST(FileLignesIllisibles, EchouentAvecLeTexteDuLecteurSansCasserLaBase) {
  essai::PosteEssai p;
  amener(p, "I-1", Etat::EnAttente);
  amener(p, "I-2", Etat::Retiree);
  // Each reading command meets a broken row in its own states: I-3, cut short, is waiting; I-4 is
  // synchronised; I-5 is refused. I-6 differs: its text is valid JSON but an array, not a sale
  // object.
  sql(p, "INSERT INTO ventes VALUES ('I-3', '" + CAISSIER +
             "', 'personnel', 'c', 'en_attente', NULL, '{\"reference\":', 'e', 'm')");
  sql(p, "INSERT INTO ventes VALUES ('I-4', '" + CAISSIER +
             "', 'personnel', 'c', 'synchronisee', '1', 'pas du json', 'e', 'm')");
  sql(p, "INSERT INTO ventes VALUES ('I-5', '" + CAISSIER +
             "', 'personnel', 'c', 'refusee', NULL, 'rien', 'e', 'm')");
  sql(p, "INSERT INTO ventes VALUES ('I-6', '" + CAISSIER +
             "', 'personnel', 'c', 'refusee', NULL, '[1,2]', 'e', 'm')");
  const Json avant = lignes(p);

  // One broken row fails the whole read; the readable I-1 and I-2 are not returned in a partial
  // list. The same arguments serve the three commands, so file_lire is also given a `limite` that
  // its other calls leave out.
  for (const char* commande : {"file_lire", "file_historique", "file_apercu"}) {
    auto r = p.appeler(commande, {{"portee", portee()}, {"limite", 10}});
    ASSERT_FALSE(r) << commande;
    EXPECT_NE(r.error().find("parse error"), std::string::npos) << r.error();
  }
  auto r = p.appeler("file_remettre_en_attente", {{"portee", portee()}, {"reference", "I-5"}});
  ASSERT_FALSE(r);
  // rfind with position 0 can match only at the start, so this checks the prefix. I-5 must also
  // carry the parser's text; I-6 parses, so only the prefix is expected for it.
  EXPECT_EQ(r.error().rfind("Vente illisible en file : ", 0), 0u) << r.error();
  EXPECT_NE(r.error().find("parse error"), std::string::npos) << r.error();
  r = p.appeler("file_remettre_en_attente", {{"portee", portee()}, {"reference", "I-6"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Vente illisible en file : ", 0), 0u) << r.error();
  // Putting a sale back rewrites its text, so a failure to read it has to come before any write:
  // the broken rows stay byte for byte as they were.
  EXPECT_EQ(lignes(p), avant);

  // The lock stays healthy: the next command works.
  EXPECT_EQ(p.appeler("base_etat")->at("durable"), true);
  // Counting succeeds with the unreadable rows still in place, and they belong to this very
  // cashier.
  EXPECT_TRUE(p.appeler("file_compter_par_espace", {{"userId", CAISSIER}}));
}

TEST(FileBase, MessagesDeLaBaseAvantToutAutre) {
  // A base built without a connection. The command bodies are called directly on it, without the
  // station helper, so the message comes from the body itself.
  poste::Base sans_connexion(std::nullopt, std::nullopt);
  essai::DossierTemporaire dossier;
  poste::Contexte contexte{sans_connexion, dossier.chemin(), dossier.chemin(), std::nullopt, nullptr};
  // One set of arguments for the nine commands, with values that break their rules: a user that is
  // no UUID, a number for a sale, an underscore in the reference, an empty final number. The
  // base's message must win over all of these.
  const Json arguments{{"portee", portee("pas un uuid")}, {"vente", 3}, {"reference", "A_1"},
                       {"numeroDefinitif", ""}, {"limite", 1}, {"userId", "x"}};
  for (const char* commande : {"file_ajouter", "file_consigner", "file_synchronisee", "file_remettre_en_attente",
                               "file_retirer", "file_lire", "file_historique", "file_compter_par_espace",
                               "file_apercu"}) {
    auto r = poste::trouver_commande(commande)->corps(contexte, poste::Arguments(arguments));
    ASSERT_FALSE(r) << commande;
    EXPECT_EQ(r.error(), poste::MSG_BASE_INDISPONIBLE) << commande;
  }

  // Here the base is open but its table is gone: the error is SQLite's own text behind the "Base
  // locale : " prefix.
  essai::PosteEssai p;
  sql(p, "DROP TABLE ventes");
  auto r = p.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file("S-1")}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Base locale : no such table: ventes");
}

// A sale nested thousands of levels deep, well under the size limit, must be refused, not bring the
// station down while it is written out or read back. Built from text: copying or comparing such a
// value recurses too.
std::string imbrication(std::size_t niveaux) { return std::string(niveaux, '[') + std::string(niveaux, ']'); }

// The sale object is itself one level, so a note of n levels makes a sale of n + 1. The enclosing
// arguments object is not counted. The note goes last, after the members that the other checks
// need, so depth is the only fault.
Json arguments_imbriques(const std::string& reference, std::size_t niveaux) {
  return Json::parse(R"({"portee":{"userId":")" + CAISSIER + R"(","espace":"personnel"},"vente":{"reference":")" +
                     reference + R"(","creeLe":"c","statut":"en_attente","lignes":[1],"note":)" +
                     imbrication(niveaux) + "}}");
}

TEST(FileImbrication, UneVenteTropProfondeEstRefuseeSansArreterLePoste) {
  essai::PosteEssai p;
  attendre_echec(p.appeler("file_ajouter", arguments_imbriques("D-1", 100000)),
                 "Vente invalide : imbrication trop profonde.");
  // D-1 is not in the queue, and file_consigner answers null for an absent sale. Getting the error
  // shows that depth is checked whether or not there is a row to update.
  attendre_echec(p.appeler("file_consigner", arguments_imbriques("D-1", 512)),  // 513 with the sale
                 "Vente invalide : imbrication trop profonde.");
  EXPECT_TRUE(lignes(p).empty());
  // The sale and 511 levels in its note: 512 in all, accepted and read back.
  attendre_nul(p.appeler("file_ajouter", arguments_imbriques("D-2", 511)));
  // The answer wraps the sale in an array, one level more than the 512 accepted. It still comes
  // out, so the limit bears on each sale and not on the whole answer.
  auto lu = p.appeler("file_lire", {{"portee", portee()}});
  ASSERT_TRUE(lu) << lu.error();
  EXPECT_EQ(lu->size(), 1u);

  // A stored row nested deeper (written by another hand) fails the read with a text.
  sql(p, "INSERT INTO ventes VALUES ('D-3', '" + CAISSIER + "', 'personnel', 'c', 'en_attente', NULL, '" +
             imbrication(100000) + "', 'e', 'm')");
  // D-2 is still readable, but the deep row beside it fails the whole call, as a row that does not
  // parse does.
  auto r = p.appeler("file_lire", {{"portee", portee()}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "imbrication JSON trop profonde");
}

TEST(FilePosteCommande, UneVenteALaLimiteParLEntreeStandard) {
  essai::DossierTemporaire racine;
  // Sent indented and ASCII-escaped ("\u00e9"): the limit counts the station's compact UTF-8 text,
  // not what came in.
  const Json juste = vente_de_taille("PC-1", poste::TAILLE_MAX_VENTE);
  // With ASCII escaping, each "é" takes six bytes instead of two, so the input is far larger than
  // the sale it carries.
  const std::string entree = Json{{"portee", portee()}, {"vente", juste}}.dump(2, ' ', true);
  // Makes sure the input really exceeds the limit by a clear margin. Otherwise a command that
  // measured the raw input would pass as well.
  ASSERT_GT(entree.size(), poste::TAILLE_MAX_VENTE + 1000);
  // "-" takes the arguments from standard input; the read further down passes them on the command
  // line.
  auto ajout = essai::lancer_poste_commande(racine.chemin(), {"file_ajouter", "-"}, entree);
  EXPECT_EQ(ajout.code, 0) << ajout.erreur;
  EXPECT_EQ(ajout.sortie, "null\n");

  const Json trop = vente_de_taille("PC-2", poste::TAILLE_MAX_VENTE + 1);
  auto refus = essai::lancer_poste_commande(racine.chemin(), {"file_ajouter", "-"},
                                            Json{{"portee", portee()}, {"vente", trop}}.dump());
  // A refusal gives exit code 1 and its sentence, ended by a line break, on the error output. This
  // input is compact and unescaped, so the sale in it is exactly one byte over.
  EXPECT_EQ(refus.code, 1);
  EXPECT_EQ(refus.erreur, std::string(poste::MSG_VENTE_TROP_GRANDE) + "\n");

  // A new process on the same folder: the sale it prints was kept on disk by the first one. The
  // exact output also shows that PC-2 left no row and that the indentation and escapes were not
  // stored.
  auto lecture = essai::lancer_poste_commande(racine.chemin(), {"file_lire", Json{{"portee", portee()}}.dump()});
  EXPECT_EQ(lecture.code, 0) << lecture.erreur;
  EXPECT_EQ(lecture.sortie, Json::array({juste}).dump() + "\n");
}

// The table of cases shared with the interface: each case on a fresh station, each step through
// the real command table, its answer or its sentence as the table says. Objects with a "$vente"
// member stand for the table's model sale; history time stamps are checked for their form only.
class TableDeCas {
 public:
  // The path starts from POSTE_SOURCES, set by the build, so the tests can run from any folder.
  // Malformed JSON throws here, before the first case.
  TableDeCas()
      : doc_(Json::parse(essai::lire_fichier(std::filesystem::path(POSTE_SOURCES) / "tests/donnees/file_cas.json"))) {}
  const Json& cas() const { return doc_.at("cas"); }

  // Turns the table's shorthand into real JSON, recursively. {"$vente": "A-1", "total": 5,
  // "motif": "$absent"} becomes a copy of the model sale with reference A-1, total 5 and no
  // "motif". It serves both arguments and expected answers, so the two sides use the same model.
  Json developper(const Json& v) const {
    if (v.is_array()) {
      Json a = Json::array();
      for (const auto& x : v) a.push_back(developper(x));
      return a;
    }
    if (!v.is_object()) return v;
    if (!v.contains("$vente")) {
      Json o = Json::object();
      for (const auto& [k, x] : v.items()) o[k] = developper(x);
      return o;
    }
    // A copy, so changes made for one step never reach the model used by the next.
    Json vente = doc_.at("vente");
    vente["reference"] = v.at("$vente");
    for (const auto& [k, x] : v.items()) {
      if (k == "$vente") continue;
      // "$absent" removes a member only beside "$vente"; anywhere else it is an ordinary text.
      // This is how the table writes a sale lacking a required member.
      if (x == "$absent") vente.erase(k);
      else vente[k] = developper(x);
    }
    return vente;
  }

  // A scope given as text is a name looked up in the table's "portees", and an unknown name
  // throws. A scope written out as an object passes unchanged, so a case can also send a malformed
  // one.
  Json arguments(const Json& etape) const {
    Json a = developper(etape.at("arguments"));
    if (a.contains("portee") && a["portee"].is_string()) a["portee"] = doc_.at("portees").at(a["portee"].get<std::string>());
    return a;
  }

 private:
  Json doc_;
};

// Compared without member order; each history entry's majLe checked, then left out.
nlohmann::json comparable(const Json& reponse) {
  // Going through text into nlohmann::json, which keeps object members sorted by key, removes
  // differences of member order. Array order still counts.
  auto r = nlohmann::json::parse(reponse.dump());
  if (!r.is_array()) return r;
  // Static, so the expression is compiled once and not at each step. regex_match needs the whole
  // text to fit: exactly three digits of milliseconds and a final Z.
  static const std::regex horodatage(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (auto& x : r) {
    if (!x.is_object() || !x.contains("majLe")) continue;
    // The type is tested first, so a majLe that is not a text fails the expectation instead of
    // throwing in get().
    EXPECT_TRUE(x["majLe"].is_string() && std::regex_match(x["majLe"].get<std::string>(), horodatage)) << x;
    x.erase("majLe");
  }
  return r;
}

TEST(FileTableDeCas, LaStationDonneChaqueReponseDeLaTable) {
  const TableDeCas table;
  // An empty table would otherwise pass without checking anything.
  ASSERT_FALSE(table.cas().empty());
  for (const auto& c : table.cas()) {
    SCOPED_TRACE(c.at("quoi").get<std::string>());
    // Built inside the loop: a case starts with an empty queue, and its steps then share the
    // station, each seeing what the earlier ones stored.
    essai::PosteEssai p;
    int n = 0;
    for (const auto& etape : c.at("etapes")) {
      SCOPED_TRACE("étape " + std::to_string(++n) + " : " + etape.at("commande").get<std::string>() + " " +
                   etape.at("arguments").dump());
      auto r = p.appeler(etape.at("commande").get<std::string>(), table.arguments(etape));
      // A step with "echec" expects that exact sentence; any other must carry "reponse", or at()
      // throws.
      if (etape.contains("echec")) {
        ASSERT_FALSE(r) << r->dump();
        EXPECT_EQ(r.error(), etape.at("echec").get<std::string>());
      } else {
        ASSERT_TRUE(r) << r.error();
        // Both sides go through comparable(), so a majLe written in the table must have the right
        // form too, though its value is not compared.
        EXPECT_EQ(comparable(*r), comparable(table.developper(etape.at("reponse"))));
      }
    }
  }
}

}  // namespace
