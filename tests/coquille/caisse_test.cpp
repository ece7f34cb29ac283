// A cash session in the real station against the stand-in: opened with a float of 10 000, three
// sales (cash, Mobile Money, credit), the cash one cancelled from the journal with its reason, the
// Z report, 500 less counted than expected, the closing and its sheet, then the counter asking for
// a new float.
#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;

class Caisse : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    service_.emplace(*port);
    pilote_.emplace(dossier_.chemin());
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }

  static void capturer(SessionWebDriver& s, const std::string& nom) {
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / (nom + ".png"));
  }

  // The stock a counter tile shows ("Reste 23"), "" when it shows none.
  static std::string reste(SessionWebDriver& s, const std::string& produit) {
    return s.executer("const li = [...document.querySelectorAll('li.produit')].find((l) =>"
                      " l.querySelector('.produit-nom')?.textContent.trim() === arguments[0]);"
                      " return li?.querySelector('.produit-statut')?.textContent.trim() ?? ''",
                      poste::Json::array({produit}))
        .get<std::string>();
  }

  // Today in the demo shop's zone, as the sheets write it ("01/01/2027").
  static std::string jour_a_libreville() {
    using namespace std::chrono;
    const year_month_day j{floor<days>(system_clock::now() + 1h)};
    return fmt::format("{:02}/{:02}/{:04}", static_cast<unsigned>(j.day()), static_cast<unsigned>(j.month()),
                       static_cast<int>(j.year()));
  }

  static void tuile(SessionWebDriver& s, const std::string& debut) {
    s.cliquer(bouton("Accueil"));
    s.cliquer("(//button[starts-with(normalize-space(),'" + debut + "')])[1]");
  }

  // One article sold with one method; answers the receipt number without its prefix ("C0032-0001").
  static std::string vendre(SessionWebDriver& s, const std::string& produit, const std::string& moyen,
                            const std::string& client = "") {
    s.cliquer("//li[contains(@class,'produit')][.//span[@class='produit-nom' and normalize-space()='" + produit +
              "']]/button[contains(@class,'produit-tuile')]");
    // The demo's price lists follow the clock (happy hour, week-end nights): these sums are at the card
    // price, chosen once the cart holds the line so that a reload of the counter keeps it.
    s.cliquer("//*[contains(@class,'comptoir-catalogue')]//*[contains(@class,'comptoir-tarifs')]//button[normalize-space()='Prix carte']");
    s.cliquer("//*[contains(@class,'moyens')]//button[normalize-space()='" + moyen + "']");
    if (moyen == "Espèces") s.cliquer(bouton("Montant exact"));
    if (!client.empty()) {
      s.cliquer("//button[starts-with(normalize-space(),'Choisir le client')]");
      s.cliquer("//*[@role='dialog']//button[contains(normalize-space(),'" + client + "')]");
    }
    s.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
    EXPECT_TRUE(s.attendre_texte("Vente encaissée", 30s)) << s.texte();
    const auto ticket = s.executer("return document.querySelector('.apres-vente .ticket').textContent").get<std::string>();
    const auto debut = ticket.find("Ticket BB-");
    EXPECT_NE(debut, std::string::npos) << ticket;
    const auto numero = debut == std::string::npos ? std::string() : ticket.substr(debut + 10, 10);
    s.cliquer(bouton("Nouvelle vente"));
    return numero;
  }

  DossierTemporaire dossier_;
  std::optional<ServiceEssai> service_;
  std::optional<PiloteWebDriver> pilote_;
};

TEST_F(Caisse, FondTroisVentesAnnulationAuJournalManquantEtFicheDeCloture) {
  auto s = pilote_->ouvrir_session(station(), {});
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 60s)) << s.texte();
  se_connecter(s, "gerant@maquis-essai.cm", "Baobab-Gerant-2");
  ASSERT_TRUE(s.attendre_texte("Personnaliser", 60s)) << s.texte();

  tuile(s, "Comptoir");
  s.saisir(champ("Fond de caisse"), "10000");
  s.cliquer(bouton("Ouvrir la caisse"));
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.produit-tuile').length > 0") == true; }, 30s))
      << s.texte();
  // The level before any sale: the counter reloads a while after each sale, so the level after one is
  // known only once the tile shows one bottle less.
  const auto avant = reste(s, "Coca-Cola 33 cl");
  ASSERT_TRUE(avant.starts_with("Reste ")) << avant;
  const auto apres_vente = "Reste " + std::to_string(std::stoi(avant.substr(6)) - 1);
  const auto especes = vendre(s, "Coca-Cola 33 cl", "Espèces");
  vendre(s, "Fanta orange 33 cl", "Mobile Money");
  vendre(s, "Castel 65 cl", "À crédit", "Hôtel Okoumé");
  ASSERT_TRUE(attendre([&] { return reste(s, "Coca-Cola 33 cl") == apres_vente; }, 15s))
      << reste(s, "Coca-Cola 33 cl") << " instead of " << apres_vente;
  const auto apres_annulation = avant;

  // The cash sale cancelled from the journal, with its reason.
  tuile(s, "Journal");
  s.cliquer("//button[contains(@class,'journal-ligne')][contains(normalize-space(),'" + especes + "')]");
  s.cliquer(bouton("Annuler ce ticket"));
  s.saisir("//*[@role='dialog']//textarea | //*[@role='dialog']" + champ("Motif de l'annulation"), "Erreur de saisie");
  s.cliquer("//*[@role='dialog']//button[normalize-space()='Annuler le ticket']");
  ASSERT_TRUE(s.attendre_texte("Ticket annulé : Erreur de saisie")) << s.texte();
  capturer(s, "caisse-journal");
  // The counter left open shows the bottle back, without being reloaded by hand.
  s.cliquer("//nav[contains(@class,'onglets')]//button[normalize-space()='Comptoir']");
  EXPECT_TRUE(attendre([&] { return reste(s, "Coca-Cola 33 cl") == apres_annulation; }, 15s))
      << reste(s, "Coca-Cola 33 cl") << " instead of " << apres_annulation;

  // The Z report, 9 500 counted on the keypad: 500 missing.
  tuile(s, "Clôture de caisse");
  ASSERT_TRUE(attendre([&] { return s.executer("return !!document.querySelector('.rapport-z')") == true; }, 30s)) << s.texte();
  const auto rapport = s.executer("return [...document.querySelectorAll('.rapport-z > div')].map((d) =>"
                                  " (d.querySelector('dt').textContent + '|' + d.querySelector('dd').textContent)"
                                  ".replace(/[\\s\\u00a0\\u202f]+/g, ' '))");
  EXPECT_EQ(rapport, poste::Json::array({"Fond de caisse|10 000 FCFA", "Mobile Money|600 FCFA", "À crédit|800 FCFA",
                                         "Ventes (2 tickets)|1 400 FCFA", "Annulations (1)|600 FCFA",
                                         "Attendu dans le tiroir|10 000 FCFA"}));
  for (const std::string t : {"9", "5", "00"}) {
    s.cliquer("//*[@role='group'][@aria-label='Espèces comptées dans le tiroir']//button[normalize-space()='" + t + "']");
  }
  const auto ecart = s.executer("return [...document.querySelectorAll('.caisse-ecart span')].map((e) => e.textContent)"
                                ".join(' ').replace(/[\\s\\u00a0\\u202f]+/g, ' ').trim()");
  EXPECT_EQ(ecart, "Manquant 500 FCFA");
  capturer(s, "caisse-cloture");
  s.cliquer(bouton("Clôturer la caisse"));
  s.cliquer("//*[@role='dialog']//button[normalize-space()='Clôturer']");
  ASSERT_TRUE(attendre([&] {
    return s.executer("return [...document.querySelectorAll('h1, h2')].some((h) => /^Caisse C\\d{4} clôturée$/.test(h.textContent))") == true;
  }, 30s)) << s.texte();
  const auto fiche = s.executer("return document.querySelector('.caisse-fiche .ticket').textContent.replace(/[\\s\\u00a0\\u202f]+/g, ' ')")
                         .get<std::string>();
  for (const char* attendu : {"Fond de départ 10 000 FCFA", "Total encaissé 1 400 FCFA", "Annulations (1) 600 FCFA",
                              "Attendu en caisse 10 000 FCFA", "Compté 9 500 FCFA", "Manquant 500 FCFA"}) {
    EXPECT_NE(fiche.find(attendu), std::string::npos) << attendu << "\n" << fiche;
  }
  // Dated in the shop's day (Libreville, UTC+1 all year), whatever UTC's is.
  EXPECT_NE(fiche.find(jour_a_libreville()), std::string::npos) << jour_a_libreville() << "\n" << fiche;
  capturer(s, "caisse-fiche");
  s.cliquer(bouton("Terminer"));

  // The counter asks for a new float.
  tuile(s, "Comptoir");
  EXPECT_TRUE(s.attendre_texte("Ouvrir la caisse")) << s.texte();
}

}  // namespace
