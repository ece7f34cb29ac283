// Printing on real queues of a private CUPS scheduler: the bytes that reach the printer, the
// checks before submission, the job watch's outcomes, routing of preparation tickets, the drawer,
// the printer list, and poste-commande end to end.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include <cups/cups.h>

#include "impression/commandes.hpp"
#include "impression/imprimantes.hpp"
#include "impression/spouleur.hpp"
#include "support/cups_essai.hpp"
#include "support/octets.hpp"
#include "support/poste_essai.hpp"

using essai::ModeImprimante;
using poste::Json;

namespace {

using essai::hex;
using essai::octets;

// No value for `imprimante` becomes a JSON null, which stands for a station without a printer of
// its own; routes default to an empty list, so a ticket for any zone then falls back on that
// printer.
Json reglages(std::optional<std::string> imprimante, int largeur = 80, Json routes = Json::array()) {
  return Json{{"imprimante", imprimante ? Json(*imprimante) : Json(nullptr)},
              {"largeur", largeur},
              {"couper", true},
              {"impressionAuto", true},
              {"tiroirEspeces", true},
              {"bonsAuto", true},
              {"routesBons", std::move(routes)}};
}

Json ligne(const std::string& t) { return Json{{"type", "texte"}, {"texte", t}}; }

Json document(Json blocs, bool couper = false, bool tiroir = false) {
  return Json{{"blocs", std::move(blocs)}, {"couper", couper}, {"ouvrirTiroir", tiroir}};
}

const std::string DEBUT = octets({0x1B, 0x40, 0x1B, 0x74, 0x13});
// NEUTRE is 9 bytes and DEBUT 5, so the first line of a plain document starts at offset 14;
// BonsRoutesParZoneAvecRepli relies on that sum.
const std::string NEUTRE = octets({0x1B, 0x61, 0x00, 0x1B, 0x45, 0x00, 0x1D, 0x21, 0x00});
// NEUTRE comes again before the closing bytes, whatever the last block was, so an expected string
// holds it twice in a row after an empty document's opening.
const std::string FIN = NEUTRE + octets({0x1B, 0x64, 0x04});

// The sentence for a job that was submitted, then withdrawn. A refusal before submission reads
// "Impression impossible" instead, which lets the tests tell the two paths apart.
std::string bloque(const std::string& etat) {
  return fmt::format("Impression bloquée : {}. Le ticket a été retiré de la file.", etat);
}

class Spouleur : public ::testing::Test {
 protected:
  essai::CupsEssai cups;  // first: the station's threads must find the private scheduler
  // Declared after `cups`, so destroyed before it: the station's threads are joined while the
  // scheduler object still exists.
  essai::PosteEssai poste;

  // ASSERT_TRUE leaves this helper, not the test that called it: after a failed save the test is
  // marked failed but carries on with the earlier settings.
  void choisir(const Json& r) {
    auto e = poste.appeler("impression_reglages_enregistrer", Json{{"reglages", r}});
    ASSERT_TRUE(e) << e.error();
  }
};

TEST_F(Spouleur, RecuImprimeParPosteCommandeOctetPourOctet) {
  cups.ajouter_file("Caisse", ModeImprimante::Imprime);
  // The blocks cover what the printer's character set can't take as it stands: a ligature, a tab,
  // a narrow no-break space and curly quotes, besides a block whose alignment is null.
  const Json recu = document(
      Json::array({{{"type", "texte"}, {"texte", "Café"}, {"alignement", "centre"}, {"gras", true}, {"double", true}},
                   {{"type", "saut"}},
                   {{"type", "separateur"}},
                   ligne("Œuf à 2,50 €"),
                   {{"type", "texte"}, {"texte", "Total\t1\u202F000 FCFA"}, {"alignement", "droite"}, {"gras", true}},
                   {{"type", "texte"}, {"texte", "\u201Cmerci\u201D"}, {"alignement", nullptr}}}),
      true, true);
  // "Œ" becomes two letters, the tab vanishes, the narrow space becomes a plain one and each curly
  // quote a "?". A roll of 58 gives a separator of 32 dashes. Null alignment yields the same bytes
  // as none at all.
  const std::string attendu =
      DEBUT + octets({0x1B, 0x70, 0x00, 0x19, 0xFA}) +                                             // drawer first
      octets({0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x11, 'C', 'a', 'f', 0x82, 0x0A}) +  // Café
      "\n" +                                                                                       // saut
      NEUTRE + std::string(32, '-') + "\n" +                                                       // 58 mm
      NEUTRE + octets({0x4F, 0x45, 0x75, 0x66, 0x20, 0x85, 0x20, 0x32, 0x2C, 0x35, 0x30, 0x20, 0xD5, 0x0A}) +
      octets({0x1B, 0x61, 0x02, 0x1B, 0x45, 0x01, 0x1D, 0x21, 0x00}) + "Total1 000 FCFA\n" +  //
      NEUTRE + "?merci?\n" +                                                                  //
      FIN + octets({0x1D, 0x56, 0x01});

  essai::DossierTemporaire racine;
  // Both runs share `racine`, because the second process finds the printer and the width in the
  // settings that the first one saved there.
  auto s = essai::lancer_poste_commande(
      racine.chemin(), {"impression_reglages_enregistrer", Json{{"reglages", reglages("Caisse", 58)}}.dump()});
  ASSERT_EQ(s.code, 0) << s.erreur;
  s = essai::lancer_poste_commande(racine.chemin(), {"imprimer", "-"}, Json{{"document", recu}}.dump());
  ASSERT_EQ(s.code, 0) << s.erreur;
  EXPECT_EQ(s.sortie, "null\n");

  const auto travaux = cups.recus("Caisse");
  ASSERT_EQ(travaux.size(), 1u);
  EXPECT_EQ(travaux[0].titre, "Quillmark - ticket");
  EXPECT_EQ(hex(travaux[0].octets), hex(attendu));
  // The command has already returned here, so a zero shows that it did not report success with the
  // job still in the queue.
  EXPECT_EQ(cups.travaux_actifs("Caisse"), 0);
}

TEST_F(Spouleur, ImprimanteIntrouvableAussitot) {
  // Saving a printer name that CUPS doesn't know succeeds; the error comes when something is
  // printed.
  choisir(reglages("Absente"));
  const auto debut = std::chrono::steady_clock::now();
  auto r = poste.appeler("imprimer", Json{{"document", document(Json::array({ligne("a")}))}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Imprimante introuvable (CUPS ne connaît pas cette imprimante, erreur CUPS 1030).");
  // Well under the 8 s the watch may wait, so the answer must come from the check before
  // submission and not from a delay running out.
  EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(3));
}

TEST_F(Spouleur, OrdonnanceurInjoignable) {
  // A thread of its own, so that pointing it elsewhere leaves the test's scheduler alone.
  std::thread([] {
    // libcups keeps its server name per thread, so this setting ends with the thread.
    cupsSetServer("/nonexistent/cups.sock");
    auto liste = poste::lister_imprimantes();
    // What the cashier reads is French, never libcups's "Bad file descriptor".
    ASSERT_FALSE(liste);
    EXPECT_EQ(liste.error(), "Liste des imprimantes illisible (le service d'impression ne répond pas, erreur CUPS 1282).");
    // Same opening as for an unknown printer; the cause in parentheses and the code are what
    // distinguish a silent scheduler from a missing queue.
    auto envoi = poste::envoyer_au_spouleur("Caisse", "Quillmark - ticket", "x");
    ASSERT_FALSE(envoi);
    EXPECT_EQ(envoi.error(), "Imprimante introuvable (le service d'impression ne répond pas, erreur CUPS 1282).");
  }).join();
}

TEST_F(Spouleur, EtatBloquantRefuseAvantToutTravail) {
  struct Cas {
    const char* nom;
    std::vector<std::string> raisons;
    bool pause, refuse;
    const char* etat;
  };
  // Two rows fix the priority between causes: with no paper and a pause the paper is named, and an
  // open cover is named ahead of "other-error". The "-error" and "-report" endings are both
  // recognised.
  const Cas cas[] = {
      {"SansPapier", {"media-empty-error"}, false, false, "plus de papier"},
      {"HorsLigne", {"offline-report"}, false, false, "imprimante hors ligne"},
      {"EnPause", {}, true, false, "imprimante en pause"},
      {"Refuse", {}, false, true, "imprimante indisponible"},
      {"PapierEtPause", {"media-empty-error"}, true, false, "plus de papier"},
      {"Coince", {"media-jam-error"}, false, false, "papier coincé"},
      {"Capot", {"cover-open-error", "other-error"}, false, false, "capot ouvert"},
  };
  for (const auto& c : cas) {
    // The backend would print normally in this mode, so a refusal can come from nothing but the
    // state set on the queue just below.
    cups.ajouter_file(c.nom, ModeImprimante::Imprime);
    if (!c.raisons.empty()) cups.definir_raisons(c.nom, c.raisons);
    if (c.pause) cups.mettre_en_pause(c.nom);
    if (c.refuse) cups.refuser_travaux(c.nom);
    auto r = poste::envoyer_au_spouleur(c.nom, "Quillmark - ticket", "x");
    ASSERT_FALSE(r) << c.nom;
    EXPECT_EQ(r.error(), fmt::format("Impression impossible : {}.", c.etat)) << c.nom;
    // travaux_crees counts finished and cancelled jobs too, so zero means that no job was
    // submitted, not that one was submitted and then withdrawn.
    EXPECT_EQ(cups.travaux_crees(c.nom), 0) << c.nom;
  }
  // The drawer goes through the same check.
  choisir(reglages("SansPapier"));
  auto r = poste.appeler("tiroir_ouvrir");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Impression impossible : plus de papier.");
  EXPECT_EQ(cups.travaux_crees("SansPapier"), 0);
}

TEST_F(Spouleur, SurveillanceRetireLeTravailBloque) {
  struct Cas {
    const char* nom;
    ModeImprimante mode;
    const char* etat;
  };
  // Here the queue looks healthy at submission and the trouble appears once the backend has the
  // job, so the check beforehand passes and the watch has to find it.
  const Cas cas[] = {
      {"PlusDePapier", ModeImprimante::SansPapier, "plus de papier"},
      {"Debranchee", ModeImprimante::HorsLigne, "imprimante hors ligne"},
      {"Annulee", ModeImprimante::Annule, "travail annulé par le système d'impression"},
  };
  for (const auto& c : cas) {
    cups.ajouter_file(c.nom, c.mode);
    choisir(reglages(c.nom));
    const auto debut = std::chrono::steady_clock::now();
    auto r = poste.appeler("imprimer", Json{{"document", document(Json::array({ligne("a")}))}});
    ASSERT_FALSE(r) << c.nom;
    EXPECT_EQ(r.error(), bloque(c.etat)) << c.nom;
    // Below the 8 s delay: the watch must react to the reported state instead of waiting for the
    // time to run out.
    EXPECT_LT(std::chrono::steady_clock::now() - debut, std::chrono::seconds(5)) << c.nom;
    // One job created and none active: the ticket was submitted once, not retried, and has left
    // the queue.
    EXPECT_EQ(cups.travaux_crees(c.nom), 1) << c.nom;
    EXPECT_EQ(cups.travaux_actifs(c.nom), 0) << c.nom;
  }
  // The paper-out state stays on the printer: the next ticket is refused before submission.
  choisir(reglages("PlusDePapier"));
  auto r = poste.appeler("imprimer", Json{{"document", document(Json::array())}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Impression impossible : plus de papier.");
  // Still 1, the job from the loop above: the second ticket added none.
  EXPECT_EQ(cups.travaux_crees("PlusDePapier"), 1);
}

TEST_F(Spouleur, ImprimanteQuiNePrendJamaisLeTicket) {
  cups.ajouter_file("Eteinte", ModeImprimante::NePrendJamais);
  choisir(reglages("Eteinte"));
  // The station's 8 s, shortened here: the sentence names the delay in force.
  poste::regler_delai_prise_en_charge(std::chrono::seconds(2));
  const auto debut = std::chrono::steady_clock::now();
  auto r = poste.appeler("imprimer", Json{{"document", document(Json::array({ligne("a")}))}});
  const auto duree = std::chrono::steady_clock::now() - debut;
  // Restored before the assertions, since a failing ASSERT returns at once and would leave the 2 s
  // in force for later tests in this process.
  poste::regler_delai_prise_en_charge(poste::DELAI_PRISE_EN_CHARGE);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "L'imprimante n'a pas pris le ticket en 2 s : il a été retiré de la file. Vérifiez qu'elle est allumée et "
            "branchée.");
  // A lower bound, so that giving up too early fails as well: the ticket gets the whole delay
  // before it is withdrawn.
  EXPECT_GE(duree, std::chrono::seconds(2));
  EXPECT_EQ(cups.travaux_actifs("Eteinte"), 0);
  EXPECT_TRUE(cups.recus("Eteinte").empty());
}

// A scheduler that stops answering while the ticket waits is not a ticket that left the queue:
// the ticket is not reported printed.
TEST_F(Spouleur, OrdonnanceurQuiNeRepondPlusPendantLaSurveillance) {
  cups.ajouter_file("Eteinte", ModeImprimante::NePrendJamais);
  choisir(reglages("Eteinte"));
  poste::regler_delai_prise_en_charge(std::chrono::seconds(2));
  // appeler blocks until the print is settled, so it runs on another thread while this one stops
  // the scheduler under it.
  auto impression = std::async(std::launch::async, [&] {
    return poste.appeler("imprimer", Json{{"document", document(Json::array({ligne("a")}))}});
  });
  // The sign: the ticket's bytes are in the scheduler's spool (d<job>-001), so the watch has begun.
  const auto spool = cups.dossier() / "spool";
  // CUPS names a job's control file with a "c" and its data files with a "d"; a control file alone
  // would not show that the bytes have arrived. With the error code, a folder that can't be read
  // counts as "not yet" instead of throwing.
  auto document_recu = [&] {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(spool, ec)) {
      if (e.path().filename().string().starts_with("d")) return true;
    }
    return false;
  };
  // Also ends when the print finishes first, for instance refused at once; without that test the
  // loop would spin for ever on a file that never comes.
  while (!document_recu() && impression.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
  }
  // Returns after the scheduler has exited, so the watch's next question finds nobody to answer
  // it.
  cups.arreter();
  auto r = impression.get();
  poste::regler_delai_prise_en_charge(poste::DELAI_PRISE_EN_CHARGE);
  ASSERT_FALSE(r) << "reported printed";
  // Start and end are compared separately, which leaves the cause between the parentheses open.
  EXPECT_TRUE(r.error().starts_with("Le système d'impression ne répond plus (")) << r.error();
  EXPECT_TRUE(r.error().ends_with(") : le ticket n'a peut-être pas été imprimé. Vérifiez l'imprimante avant de "
                                  "l'imprimer à nouveau."))
      << r.error();
}

TEST_F(Spouleur, BonsRoutesParZoneAvecRepli) {
  cups.ajouter_file("Caisse", ModeImprimante::Imprime);
  cups.ajouter_file("Cuisine", ModeImprimante::Imprime);
  const Json routes =
      Json::array({{{"zoneId", "0a"}, {"imprimante", "Cuisine"}}, {{"zoneId", "0b"}, {"imprimante", nullptr}}});
  choisir(reglages("Caisse", 58, routes));
  const Json bon = document(Json::array({{{"type", "separateur"}}}), true);
  // "0a" has a route to Cuisine. "0b" has a route with a null printer, "0c" has none, and "0A"
  // differs from "0a" by case: all three fall back on Caisse, hence 1 and 3 jobs below.
  for (const char* zone : {"0a", "0b", "0c", "0A"}) {
    auto r = poste.appeler("imprimer_bon", Json{{"document", bon}, {"zoneId", zone}});
    ASSERT_TRUE(r) << zone << " " << r.error();
  }
  const std::string attendu = DEBUT + NEUTRE + std::string(32, '-') + "\n" + FIN + octets({0x1D, 0x56, 0x01});
  const auto cuisine = cups.recus("Cuisine");
  const auto caisse = cups.recus("Caisse");
  ASSERT_EQ(cuisine.size(), 1u);
  ASSERT_EQ(caisse.size(), 3u);
  EXPECT_EQ(cuisine[0].titre, "Quillmark - bon");
  EXPECT_EQ(hex(cuisine[0].octets), hex(attendu));  // the station's roll width for every printer
  EXPECT_EQ(caisse[0].titre, "Quillmark - bon");

  // Without a station printer a routed zone still prints, while the two zones that relied on the
  // fallback now get an error. The width changes to 80 in the same step.
  choisir(reglages(std::nullopt, 80, routes));
  EXPECT_TRUE(poste.appeler("imprimer_bon", Json{{"document", bon}, {"zoneId", "0a"}}));
  for (const char* zone : {"0b", "0c"}) {
    auto r = poste.appeler("imprimer_bon", Json{{"document", bon}, {"zoneId", zone}});
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), poste::MSG_AUCUNE_IMPRIMANTE_ZONE);
  }
  ASSERT_EQ(cups.recus("Cuisine").size(), 2u);
  // Skips the 5 bytes of DEBUT and the 9 of NEUTRE, then takes the separator: 48 dashes at width
  // 80, against 32 at 58.
  EXPECT_EQ(cups.recus("Cuisine")[1].octets.substr(14, 48), std::string(48, '-'));
}

TEST_F(Spouleur, TiroirSeulEtDeuxTravauxALaFois) {
  cups.ajouter_file("Caisse", ModeImprimante::Imprime);
  choisir(reglages("Caisse"));
  ASSERT_TRUE(poste.appeler("tiroir_ouvrir"));
  auto travaux = cups.recus("Caisse");
  ASSERT_EQ(travaux.size(), 1u);
  EXPECT_EQ(travaux[0].titre, "Quillmark - tiroir");
  // The job holds the drawer bytes alone, without DEBUT or FIN. hex puts a space after each byte,
  // so the expected text ends with one.
  EXPECT_EQ(hex(travaux[0].octets), "1B 70 00 19 FA ");

  const Json doc = document(Json::array({ligne("a")}));
  // Each thread writes its own response, and they are read after both joins, so no lock is needed.
  poste::Reponse r1, r2;
  std::thread t1([&] { r1 = poste.appeler("imprimer", Json{{"document", doc}}); });
  std::thread t2([&] { r2 = poste.appeler("imprimer", Json{{"document", doc}}); });
  t1.join();
  t2.join();
  EXPECT_TRUE(r1) << r1.error();
  EXPECT_TRUE(r2) << r2.error();
  travaux = cups.recus("Caisse");
  ASSERT_EQ(travaux.size(), 3u);
  // recus sorts by job number, so index 0 is still the drawer and 1 and 2 are the tickets. Equal
  // bytes show that the two simultaneous prints did not mix.
  EXPECT_EQ(travaux[1].octets, travaux[2].octets);
}

TEST_F(Spouleur, ListeDesImprimantes) {
  auto r = poste.appeler("imprimantes_lister");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), "[]");

  // The three queues differ in one thing at a time: against the raw queue Papier, Caisse adds a
  // receipt driver and Fichier a file: device, and `nature` follows. Papier also shows that a
  // blocking state is listed before any job is sent.
  cups.ajouter_file_pilote("Caisse", ModeImprimante::Imprime, "EPSON TM-T20III Receipt");
  cups.ajouter_file_uri("Fichier", "file:///dev/null");
  cups.ajouter_file("Papier", ModeImprimante::Imprime);
  cups.definir_raisons("Papier", {"media-empty-error"});
  cups.definir_defaut("Caisse");
  r = poste.appeler("imprimantes_lister");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json::parse(R"([
    {"nom":"Caisse","parDefaut":true,"empechement":null,"pilote":"EPSON TM-T20III Receipt","nature":"tickets"},
    {"nom":"Fichier","parDefaut":false,"empechement":null,"pilote":"Local Raw Printer","nature":"virtuelle"},
    {"nom":"Papier","parDefaut":false,"empechement":"plus de papier","pilote":"Local Raw Printer","nature":"inconnue"}
  ])"))
      << r->dump(2);
}

}  // namespace
