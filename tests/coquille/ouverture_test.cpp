// The first opening of a brand-new account in the real station on two monitors, with a private
// CUPS and the stand-in: a bar with a team in one sitting, from sign-in to the till (timed), its
// first ticket and drawer pulse on the receipt printer; and a restart after "Enregistrer mon
// commerce" that resumes the wizard with one organisation on the service.
#include <gtest/gtest.h>

#include <chrono>

#include "support/cups_essai.hpp"
#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;

// This one name creates the queue, reads its jobs back and picks the option in each zone's list,
// so the three must stay the same.
constexpr const char* IMPRIMANTE = "Caisse";
// WebDriver's code point for the Enter key, appended to typed text to submit it.
constexpr const char* ENTREE = "\ue007";

// A row's text field; rows hold nulls where the service does.
std::string texte(const poste::Json& ligne, const char* cle) {
  // A missing key, a null or a number all come back as an empty string, where a plain get would
  // throw on the null. A row without an owner then just fails to match an id.
  const auto it = ligne.find(cle);
  return it != ligne.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class Ouverture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping returns from SetUp and the test body does not run, so the optionals below are not
    // read while empty.
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    cups_.emplace();  // before the station's environment is taken
    cups_->ajouter_file_pilote(IMPRIMANTE, ModeImprimante::Imprime, "EPSON TM-T20III Receipt");
    port_ = *port;
    service_.emplace(port_);
    pilote_.emplace(dossier_.chemin());
  }

  // Restarts come through here too: a session must be closed first, or the wait runs its full 15
  // s. A timeout is recorded as a failure, yet the launch is still tried.
  SessionWebDriver lancer_station() {
    EXPECT_TRUE(attendre([&] { return !processus_en_cours(station()); }, 15s)) << "the previous station did not end";
    return pilote_->ouvrir_session(station(), {});
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }

  // A new account, signed up as the hosted service's auth does it; answers its id.
  std::string inscrire(const std::string& email, const std::string& nom) {
    const auto r = requete_http(port_, "POST", "/auth/v1/signup",
                                poste::Json{{"email", email}, {"password", MOT_DE_PASSE}, {"data", {{"full_name", nom}}}}.dump(),
                                "apikey: cle-publique-essai\r\nContent-Type: application/json\r\n");
    // EXPECT rather than ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the id.
    EXPECT_EQ(r.statut, 200) << r.corps;
    return poste::Json::parse(r.corps)["user"]["id"].get<std::string>();
  }

  // Counts ownership only: a membership under another role is left out. One id per matching row,
  // so a size of 1 means the wizard created a single organisation for this user.
  std::vector<std::string> organisations_de(const std::string& user_id) {
    std::vector<std::string> ids;
    for (const auto& m : service_->admin("GET", "/lignes?table=organization_members")) {
      if (texte(m, "user_id") == user_id && texte(m, "role") == "owner") ids.push_back(texte(m, "organization_id"));
    }
    return ids;
  }

  std::size_t produits_de(const std::string& org) {
    std::size_t n = 0;
    // The comparison adds 1 for a product of this organisation and 0 for another's.
    for (const auto& p : service_->admin("GET", "/lignes?table=products")) n += texte(p, "organization_id") == org;
    return n;
  }

  static void se_connecter(SessionWebDriver& s, const std::string& email) {
    ASSERT_TRUE(s.attendre_texte("Connexion au poste", 60s)) << s.texte();
    // The qualifier is needed: this member hides the namespace's function of the same name, and an
    // unqualified call with three arguments would not compile.
    essai::se_connecter(s, email, MOT_DE_PASSE);
  }

  // The wizard's first two steps, shared by the tests. It returns on the articles step, after the
  // shop is saved, so callers can count organisations straight away.
  static void metier_et_commerce(SessionWebDriver& s, const std::string& nom) {
    ASSERT_TRUE(s.attendre_texte("Commencer", 60s)) << s.texte();
    s.cliquer(bouton("Commencer"));
    s.cliquer("//*[@role='radio'][contains(normalize-space(),'Bar · maquis')]");
    // The questions appear in answer to the trade chosen, so this wait proves the touch was taken
    // before "Continuer" is pressed.
    ASSERT_TRUE(s.attendre_texte("Encore 3 petites questions")) << s.texte();
    capturer(s, "ouverture-metier");
    s.cliquer(bouton("Continuer"));
    s.saisir(champ("Nom du commerce"), nom);
    s.saisir(champ("Ville · quartier"), "Akébé, Libreville");
    s.cliquer("//*[@role='radio'][contains(normalize-space(),'Moi et une équipe')]");
    capturer(s, "ouverture-commerce");
    s.cliquer(bouton("Enregistrer mon commerce"));
    ASSERT_TRUE(s.attendre_texte("Que met-on sur le comptoir ?", 30s)) << s.texte();
  }

  static void capturer(SessionWebDriver& s, const std::string& nom) {
    // Without CAPTURES_POSTE nothing is written, so the calls can stay in the tests at no cost.
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / (nom + ".png"));
  }

  // The PIN typed on the keyboard, then Enter, once the pad takes keys.
  static void pin(SessionWebDriver& s, const std::string& chiffres) {
    // A disabled key means the pad is not listening yet, and digits typed then would be lost. The
    // result is not checked here: a pad that stays disabled shows up in the caller's next expected
    // text.
    attendre([&] { return s.executer("return !!document.querySelector('.pave .pave-touche:not([disabled])')") == true; });
    s.taper(chiffres + ENTREE);
  }

  std::vector<TravailRecu> recus() const { return cups_->recus(IMPRIMANTE); }

  // Shared by the sign-up request and the sign-in form, which must agree.
  static constexpr const char* MOT_DE_PASSE = "Nouveau-Commerce-1";
  // Members are destroyed in reverse order: the driver goes first, then the service and CUPS, and
  // this folder last, since the driver was given its path.
  DossierTemporaire dossier_;
  std::optional<CupsEssai> cups_;
  int port_ = 0;
  std::optional<ServiceEssai> service_;
  std::optional<PiloteWebDriver> pilote_;
};

TEST_F(Ouverture, UnBarAvecSonEquipeDeLaConnexionAuPosteEnUneFois) {
  const auto id = inscrire("ada@commerce-essai.cm", "Ada Mintsa");
  auto s = lancer_station();
  // Taken once the session is open: launching the station is not counted, but waiting for the
  // sign-in screen is.
  const auto debut = std::chrono::steady_clock::now();
  se_connecter(s, "ada@commerce-essai.cm");
  ASSERT_TRUE(s.attendre_texte("Bonjour Ada", 60s)) << s.texte();
  capturer(s, "ouverture-bienvenue");
  metier_et_commerce(s, "Maquis Chez Ada");
  const auto orgs = organisations_de(id);
  // Fatal, because orgs[0] is read further down.
  ASSERT_EQ(orgs.size(), 1u);

  // Twelve starters, each with its price typed on the keyboard.
  for (int i = 0; i < 12; ++i) {
    // XPath positions start at 1, hence i + 1, and the outer parentheses number the buttons across
    // the whole list instead of within each parent. The button that adds an article is excluded.
    // This relies on a priced starter keeping its place and class.
    s.cliquer("(//ul[contains(@class,'departs')]//button[contains(@class,'depart') and not(contains(@class,'depart-ajout'))])[" +
              std::to_string(i + 1) + "]");
    // Prices run from 500 for i = 0 to 1600 for i = 11. The dialog prefix keeps the search off
    // fields of the page behind.
    s.saisir("//*[@role='dialog']" + champ("Prix de vente"), std::to_string(500 + i * 100));
    s.cliquer("//*[@role='dialog']//button[normalize-space()='Sur le comptoir']");
    // The next starter lies under the dialog, so it must be gone before the loop goes round.
    ASSERT_TRUE(attendre([&] { return s.executer("return !document.querySelector('[role=dialog]')") == true; })) << s.texte();
  }
  ASSERT_TRUE(s.attendre_texte("12 articles prêts à vendre")) << s.texte();
  capturer(s, "ouverture-articles");
  s.cliquer(bouton("Mettre 12 articles au comptoir"));
  ASSERT_TRUE(s.attendre_texte("Branchons le matériel.", 60s)) << s.texte();
  EXPECT_EQ(produits_de(orgs[0]), 12u);

  // The receipt printer of the private CUPS, its first ticket, the drawer, the customer screen.
  s.cliquer(bouton("Imprimer le premier ticket"));
  // The list of jobs is cumulative: the ticket is job 0, and the drawer pulse makes the size 2 and
  // is read at index 1.
  ASSERT_TRUE(attendre([&] { return recus().size() == 1; }, 30s)) << s.texte();
  // The name was typed as "Maquis Chez Ada"; the ticket prints it in capitals.
  EXPECT_NE(recus()[0].octets.find("MAQUIS CHEZ ADA"), std::string::npos);
  // Each answer is saved, then its block shrinks to one line: the next touch waits for that, or the
  // layout moving under it could take it elsewhere.
  s.cliquer(bouton("Oui, il est sorti"));
  ASSERT_TRUE(s.attendre_texte("Le premier ticket est sorti", 30s)) << s.texte();
  s.cliquer(bouton("Ouvrir le tiroir"));
  ASSERT_TRUE(attendre([&] { return recus().size() == 2; }, 30s)) << s.texte();
  // The length is explicit because the third byte is zero: without it the string would stop after
  // two bytes.
  EXPECT_EQ(recus()[1].octets, std::string("\x1b\x70\x00\x19\xfa", 5));
  s.cliquer(bouton("Il s'est ouvert"));
  ASSERT_TRUE(s.attendre_texte("Le tiroir s'ouvre\u202f: il s'ouvrira", 30s)) << s.texte();
  s.cliquer(bouton("Afficher sur le second écran"));
  // Kept outside the lambda so that a timeout can print where the window was last seen.
  FenetreX a;
  EXPECT_TRUE(attendre([&] {
    a = fenetres_x()["afficheur"];
    // Being visible is not enough: the window's left edge must also be at x = 1280.
    return a.visible && a.x == 1280;
  }, 30s)) << a.x;
  s.cliquer(bouton("Oui, je le vois"));
  // Each route is saved before the next can be chosen.
  for (const std::string zone : {"Cuisine", "Bar"}) {
    const std::string select = "//select[@aria-label='Imprimante de la zone " + zone + "']";
    // True only when the list is enabled again and shows the printer. The 9 asks document.evaluate
    // for the first matching node.
    const std::string lire = "const s = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue;"
                             " return !!s && !s.disabled && s.selectedOptions[0]?.textContent === arguments[1];";
    ASSERT_TRUE(attendre([&] {
      // Each poll chooses again if the list is enabled, and leaves it alone while it is disabled.
      // A choice that did not take is therefore retried, and "Bar" starts only after "Cuisine"
      // reads back as chosen.
      if (s.executer("const s = document.evaluate(arguments[0], document, null, 9, null).singleNodeValue; return !!s && !s.disabled",
                     poste::Json::array({select})) == true) {
        s.cliquer(select + "/option[normalize-space()='" + IMPRIMANTE + "']");
      }
      return s.executer(lire, poste::Json::array({select, IMPRIMANTE})) == true;
    })) << zone << "\n" << s.texte();
  }
  capturer(s, "ouverture-materiel");
  s.cliquer("//button[normalize-space()='Continuer']");
  ASSERT_TRUE(s.attendre_texte("Choisissez votre code.")) << s.texte();
  // Entered once to choose the code and once to confirm it; the restarted station is unlocked with
  // it below.
  pin(s, "2580");
  pin(s, "2580");
  ASSERT_TRUE(s.attendre_texte("C'est noté.")) << s.texte();
  s.cliquer(bouton("Continuer"));

  // The training sale, then the first float on the keypad.
  ASSERT_TRUE(s.attendre_texte("ENTRAÎNEMENT")) << s.texte();
  s.cliquer("(//*[contains(@class,'entrainement-articles')]//button)[1]");
  s.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
  s.cliquer("//button[starts-with(normalize-space(),'Le compte')]");
  ASSERT_TRUE(s.attendre_texte("Le ticket est sorti, marqué « entraînement »")) << s.texte();
  capturer(s, "ouverture-entrainement");
  s.cliquer(bouton("Ouvrir la caisse pour de vrai"));
  ASSERT_TRUE(s.attendre_texte("Ouvrez la caisse.")) << s.texte();
  // The keys are pressed in turn: 2, 25, then 25000. The group's label keeps the search to this
  // keypad.
  for (const std::string t : {"2", "5", "000"}) s.cliquer("//*[@role='group'][@aria-label='Fond de caisse']//button[normalize-space()='" + t + "']");
  capturer(s, "ouverture-caisse");
  s.cliquer(bouton("Ouvrir la caisse"));
  ASSERT_TRUE(s.attendre_texte("Votre poste est prêt.", 30s)) << s.texte();
  capturer(s, "ouverture-pret");
  s.cliquer(bouton("Ouvrir le poste"));
  ASSERT_TRUE(s.attendre_texte("Votre poste est prêt à 5 sur 6", 60s)) << s.texte();
  // The duration is printed, not asserted, so a slow machine does not fail the test here.
  const auto secondes = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - debut).count();
  std::printf("ouverture complète dans la vraie fenêtre, de la connexion au poste : %lld s\n", static_cast<long long>(secondes));
  capturer(s, "ouverture-accueil");
  EXPECT_NE(s.executer("return document.querySelector('.barre').textContent").get<std::string>().find("Maquis Chez Ada"), std::string::npos);
  // Counted again at the end: no later step of the wizard may have created another organisation.
  EXPECT_EQ(organisations_de(id).size(), 1u);
  // Closed before the relaunch, which waits for this process to end.
  s.fermer();

  // Started again without the network: the new shop's till, which sells.
  service_.reset();
  // The service is gone from here on, so the helpers that query it can no longer be called.
  auto h = lancer_station();
  ASSERT_TRUE(h.attendre_texte("Poste verrouillé", 60s)) << h.texte();
  h.cliquer("//*[contains(@class,'verrou')]//button[contains(@class,'caissier')][contains(normalize-space(),'Ada Mintsa')]");
  pin(h, "2580");
  ASSERT_TRUE(attendre(
      [&] {
        try {
          // Both conditions are needed: a page still loading has no lock either, and would pass
          // for unlocked without the bar.
          return h.executer("return !document.querySelector('.verrou') && !!document.querySelector('.barre')") == true;
        } catch (const std::exception&) {
          return false;  // the page reloads on unlocking
        }
      },
      30s))
      << h.texte();
  ASSERT_TRUE(h.attendre_texte("Hors ligne", 30s)) << h.texte();
  EXPECT_NE(h.executer("return document.querySelector('.barre').textContent").get<std::string>().find("Maquis Chez Ada"),
            std::string::npos)
      << h.texte();
  h.cliquer("(//button[starts-with(normalize-space(),'Comptoir')])[1]");
  // The twelve articles priced in the wizard must come from what the station kept, as no service
  // answers.
  ASSERT_TRUE(attendre([&] { return h.executer("return document.querySelectorAll('.produit-tuile').length") == 12; }, 30s))
      << h.texte();
  h.cliquer("(//button[contains(@class,'produit-tuile')])[1]");
  h.cliquer("//*[contains(@class,'moyens')]//button[normalize-space()='Espèces']");
  h.cliquer(bouton("Montant exact"));
  h.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
  ASSERT_TRUE(h.attendre_texte("Vente encaissée", 30s)) << h.texte();
  capturer(h, "ouverture-hors-ligne");
}

TEST_F(Ouverture, RedemarreApresLeCommerceLAssistantReprendSansSecondeOrganisation) {
  const auto id = inscrire("paul@commerce-essai.cm", "Paul Essono");
  {
    // The block ends this session's life before the second launch.
    auto s = lancer_station();
    se_connecter(s, "paul@commerce-essai.cm");
    metier_et_commerce(s, "Bar du Port");
    s.fermer();
  }
  ASSERT_EQ(organisations_de(id).size(), 1u);
  auto s = lancer_station();
  // No sign-in is repeated: the wizard comes back on the shop's name, not on its first screen.
  ASSERT_TRUE(s.attendre_texte("Comment s'appelle-t-il ?", 60s)) << s.texte();
  EXPECT_EQ(s.executer("return document.querySelector('input').value"), "Bar du Port");
  // Saving the same shop a second time is the point of the test: the count below must still be 1.
  s.cliquer(bouton("Enregistrer mon commerce"));
  ASSERT_TRUE(s.attendre_texte("Que met-on sur le comptoir ?", 30s)) << s.texte();
  EXPECT_EQ(organisations_de(id).size(), 1u);
}

// A scanner types into whatever has the focus: on "Scanner mes articles" a name typed after a scan
// goes into the article's dialog, never into the code field behind it; "Annuler" gives that field
// back, so the next scan is read.
TEST_F(Ouverture, LeScanDeLAssistantNeTapeJamaisDerriereSonDialogue) {
  inscrire("lea@commerce-essai.cm", "Léa Obame");
  auto s = lancer_station();
  se_connecter(s, "lea@commerce-essai.cm");
  metier_et_commerce(s, "Maquis de Léa");
  s.cliquer("//button[@role='tab'][normalize-space()='Scanner mes articles']");
  // Gives the label of the focused element, or an empty string if it has none, so it can be
  // compared and printed.
  const auto actif = [&] { return s.executer("return document.activeElement?.getAttribute('aria-label') ?? ''"); };
  const auto dialogue = [&] { return s.executer("return !!document.querySelector('[role=dialog]')") == true; };
  // The keys go to whatever has the focus, so the scan may start only once the code field holds
  // it.
  ASSERT_TRUE(attendre([&] { return actif() == "Code-barres"; })) << actif();

  s.taper(std::string("70012345") + ENTREE);
  ASSERT_TRUE(attendre(dialogue)) << s.texte();
  // Enter submits the dialog with a name and no price; the complaint about the price shows that
  // the dialog received the keys.
  s.taper(std::string("SavonAzur") + ENTREE);
  ASSERT_TRUE(s.attendre_texte("Il manque le prix.")) << s.texte();
  // The field holding the name must also have the focus. If no field holds it, find gives
  // undefined and the comparison is false.
  EXPECT_EQ(s.executer("const d = document.querySelector('[role=dialog]');"
                       " return [...d.querySelectorAll('input')].find((i) => i.value === 'SavonAzur') === document.activeElement"),
            true);
  // The page announces a code it has read as "Code …", so this text would mean the name had
  // reached the field behind.
  EXPECT_EQ(s.texte().find("Code SavonAzur"), std::string::npos) << s.texte();
  capturer(s, "ouverture-scan-dialogue");

  s.cliquer("//*[@role='dialog']//button[normalize-space()='Annuler']");
  ASSERT_TRUE(attendre([&] { return !dialogue(); })) << s.texte();
  // Checked once, without waiting: the focus must be back by the time the dialog has gone.
  EXPECT_EQ(actif(), "Code-barres");
  // A different code from the first scan, so the message expected next cannot be one left over
  // from it.
  s.taper(std::string("70012346") + ENTREE);
  ASSERT_TRUE(s.attendre_texte("Code 70012346 ajouté")) << s.texte();
  ASSERT_TRUE(attendre(dialogue)) << s.texte();
  capturer(s, "ouverture-scan");
}

}  // namespace
