// The counter in the real station on two monitors (sous-x.sh --deux-ecrans), with a private CUPS
// and the stand-in service: a cash sale under the happy-hour list printed to the byte as the
// station renders the receipt shown on screen, the drawer pulse first, while the customer display
// fills the other monitor; the same kind of sale taken offline, queued under its provisional number
// and still queued after a restart; a 58 mm test receipt with its 32-character ruler.
#include <gtest/gtest.h>

#include <regex>

#include "impression/rendu.hpp"
#include "support/cups_essai.hpp"
#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;

constexpr const char* IMPRIMANTE = "Ticket-80";
const std::string PROPRIETAIRE_ID = "00000001-0000-4000-8000-000000000001";

// The ticket shown after a sale, read back into the document the station prints: its lines carry
// their style in classes; a blank line is a feed and a full line of dashes a separator.
poste::Document document_a_l_ecran(SessionWebDriver& s, unsigned colonnes, bool couper, bool tiroir) {
  const auto lignes = s.executer(
      "return [...document.querySelectorAll('.apres-vente-ticket .ticket-ligne')].map((l) =>"
      " ({ texte: l.textContent, classes: l.className }))");
  poste::Document d;
  d.couper = couper;
  d.ouvrir_tiroir = tiroir;
  for (const auto& l : lignes) {
    const auto texte = l["texte"].get<std::string>();
    const auto classes = " " + l["classes"].get<std::string>() + " ";
    auto a = [&](const char* c) { return classes.find(std::string(" ") + c + " ") != std::string::npos; };
    if (texte == "\u00a0") {
      d.blocs.emplace_back(poste::Saut{});
    } else if (texte == std::string(colonnes, '-') && classes == " ticket-ligne ") {
      d.blocs.emplace_back(poste::Separateur{});
    } else {
      poste::Texte t;
      t.texte = texte;
      if (a("ticket-centre")) t.alignement = poste::Alignement::Centre;
      if (a("ticket-droite")) t.alignement = poste::Alignement::Droite;
      if (a("ticket-gras")) t.gras = true;
      if (a("ticket-double")) t.double_taille = true;
      d.blocs.emplace_back(std::move(t));
    }
  }
  return d;
}

class Comptoir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    cups_.emplace();  // before the station's environment is taken
    cups_->ajouter_file(IMPRIMANTE, ModeImprimante::Imprime);
    port_ = *port;
    service_.emplace(port_);
    pilote_.emplace(dossier_.chemin());
  }

  SessionWebDriver lancer_station() {
    EXPECT_TRUE(attendre([&] { return !processus_en_cours(station()); }, 15s)) << "the previous station did not end";
    return pilote_->ouvrir_session(station(), {});
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }

  static void ouvrir_accueil(SessionWebDriver& s) {
    ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
    se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
    ASSERT_TRUE(s.attendre_texte("Personnaliser", 60s)) << s.texte();
  }

  static void regler_impression(SessionWebDriver& s, int largeur = 80) {
    auto r = invoquer(s, "impression_reglages_lire");
    ASSERT_TRUE(r.contains("valeur")) << r.dump();
    r["valeur"]["imprimante"] = IMPRIMANTE;
    r["valeur"]["largeur"] = largeur;
    r["valeur"]["couper"] = true;
    r["valeur"]["impressionAuto"] = true;
    r["valeur"]["tiroirEspeces"] = true;
    ASSERT_TRUE(invoquer(s, "impression_reglages_enregistrer", {{"reglages", r["valeur"]}}).contains("valeur"));
    // The till reads its print settings once: the page starts again to take these.
    s.executer("window.essaiAvantRechargement = true; setTimeout(() => location.reload(), 0)");
    ASSERT_TRUE(attendre([&] {
      try {
        return s.executer("return window.essaiAvantRechargement === undefined && document.body.innerText.includes('Personnaliser')") == true;
      } catch (const std::exception&) {
        return false;  // between the two pages
      }
    }, 60s)) << s.texte();
  }

  // The counter, its cash session opened with the proposed float when none is open.
  static void ouvrir_comptoir(SessionWebDriver& s) {
    s.cliquer(bouton_contenant("Comptoir"));
    ASSERT_TRUE(attendre([&] {
      return s.executer("return !!document.querySelector(\"input[aria-label^='Rechercher un produit']\") ||"
                        " [...document.querySelectorAll('button')].some((b) => b.textContent === 'Ouvrir la caisse')") == true;
    }, 30s)) << s.texte();
    if (s.executer("return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Ouvrir la caisse')") == true) {
      s.cliquer(bouton("Ouvrir la caisse"));
    }
    ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.produit-tuile').length > 0") == true; }, 30s))
        << s.texte();
  }

  static void toucher_tuile(SessionWebDriver& s, const std::string& produit) {
    s.cliquer("//li[contains(@class,'produit')][.//span[@class='produit-nom' and normalize-space()='" + produit +
              "']]/button[contains(@class,'produit-tuile')]");
  }

  std::vector<TravailRecu> recus() const { return cups_->recus(IMPRIMANTE); }

  DossierTemporaire dossier_;
  std::optional<CupsEssai> cups_;
  int port_ = 0;
  std::optional<ServiceEssai> service_;
  std::optional<PiloteWebDriver> pilote_;
};

TEST_F(Comptoir, VenteEnEspecesImprimeeCommeRendueEtMontreeSurLEcranClient) {
  auto s = lancer_station();
  ouvrir_accueil(s);
  regler_impression(s);

  // The customer display, opened from its window on the monitor that is not the till's.
  s.cliquer(bouton_contenant("Écran client"));
  s.cliquer("(//button[@role='radio'])[2]");
  FenetreX a;
  EXPECT_TRUE(attendre([&] {
    a = fenetres_x()["afficheur"];
    return a.visible && a.plein_ecran && a.x == 1280;
  })) << a.x << "," << a.y;
  s.cliquer(bouton("Accueil"));

  ouvrir_comptoir(s);
  s.cliquer(bouton("Happy hour"));
  // A crate of beer by its packaging, a dish with its side.
  s.cliquer("//li[contains(@class,'produit')][.//span[@class='produit-nom' and normalize-space()='Régab 65 cl']]"
            "//button[contains(@class,'produit-emballage')]");
  toucher_tuile(s, "Poulet braisé");
  s.cliquer("//*[@role='dialog']//button[normalize-space()='Alloco']");
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "comptoir-options.png");
  s.cliquer("//*[@role='dialog']//button[starts-with(normalize-space(),'Ajouter')]");
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.panier-ligne').length") == 2; })) << s.texte();
  s.saisir("//label[contains(normalize-space(),'Remise')]//input", "500");
  s.saisir("//label[contains(normalize-space(),'Espèces reçues')]//input", "20000");
  ASSERT_TRUE(s.attendre_texte("Monnaie à rendre")) << s.texte();
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "comptoir.png");
  s.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
  ASSERT_TRUE(s.attendre_texte("Vente encaissée", 30s)) << s.texte();
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "vente-encaissee.png");

  // One job: the receipt, drawer pulse first, exactly as the station renders the ticket shown.
  ASSERT_TRUE(attendre([&] { return recus().size() == 1; }, 30s)) << recus().size();
  const auto attendu = poste::rendre_document(document_a_l_ecran(s, 48, true, true), 48);
  const auto octets = recus()[0].octets;
  EXPECT_EQ(octets, attendu);
  EXPECT_EQ(octets.find(poste::IMPULSION_TIROIR), 5u) << "the pulse follows the printer's initialisation";
  EXPECT_NE(octets.find("Happy hour"), std::string::npos);
  EXPECT_NE(octets.find("Monnaie rendue"), std::string::npos);
  // The display stays on the other monitor through the sale.
  EXPECT_TRUE(fenetres_x()["afficheur"].visible);
}

// At 1024×768, the stock survey's first notices (15 s after the till opens, 12 s on screen) come
// while a sale is under way: the cart's lines, its total, the quick cash amounts and "Encaisser" stay
// in the window and the touch at their centre reaches them, not a notice.
TEST_F(Comptoir, LesAvisNeCouvrentNiLePanierNiSonTotalNiEncaisser) {
  auto s = lancer_station();
  // The till's monitor switched to 1024×768: the window manager keeps the window maximised on it.
  ASSERT_EQ(std::system("xrandr --addmode DUMMY0 1024x768_60 2>/dev/null; xrandr --output DUMMY0 --mode 1024x768_60"), 0);
  // The desktop outlives this test: the next ones expect the monitor as the desktop set it up.
  struct ModeRendu {
    ~ModeRendu() { (void)std::system("xrandr --output DUMMY0 --mode 1280x1024 --pos 0x0"); }
  } mode_rendu;
  ASSERT_TRUE(attendre([&] { return s.executer("return window.innerWidth") == 1024; }, 15s))
      << s.executer("return [window.innerWidth, window.innerHeight]").dump();
  ouvrir_accueil(s);
  ouvrir_comptoir(s);
  for (const auto* produit : {"Régab 65 cl", "Castel 65 cl"}) toucher_tuile(s, produit);
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.panier-ligne').length") == 2; })) << s.texte();
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.pile-avis .avis').length") == 3; }, 40s))
      << "three stock notices expected: " << s.texte();
  const auto vus = s.executer(R"(
    const cibles = [...document.querySelectorAll('.panier-ligne'), document.querySelector('.totaux .total'),
      ...document.querySelectorAll('.especes button'),
      [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Encaisser'))];
    return cibles.map((e) => {
      if (!e) return 'absent';
      const r = e.getBoundingClientRect();
      if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) return 'hors de la fenêtre : ' + e.textContent;
      const touche = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
      if (touche?.closest('.pile-avis')) return 'sous un avis : ' + e.textContent;
      return e.contains(touche) ? 'ok' : 'caché : ' + e.textContent;
    });)");
  EXPECT_EQ(vus, poste::Json(std::vector<std::string>(7, "ok")));
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "comptoir-avis-1024.png");
}

// The printed lines of a job, without their style prefix (ESC a, ESC E, GS !).
std::vector<std::string> lignes_imprimees(const std::string& octets) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  for (std::size_t fin; (fin = octets.find('\n', debut)) != std::string::npos; debut = fin + 1) {
    auto ligne = octets.substr(debut, fin - debut);
    const auto style = ligne.rfind("\x1d!", std::string::npos);
    if (style != std::string::npos && style + 3 <= ligne.size()) ligne = ligne.substr(style + 3);
    lignes.push_back(ligne);
  }
  return lignes;
}

// A busy hour at 1024×768 on a 58 mm roll, as a cashier meets it: a discount that must not outlive
// its cart, a refused discount kept off the total, a quantity typed up to the stock and "+" then
// stopped, a notice that moves nothing, thirty lines with the one just touched in view, a double
// touch on "Encaisser", the receipt whole on screen and its amounts whole on paper, and in the
// journal the printed number found and a cancelled ticket reprinted as such.
TEST_F(Comptoir, UneHeureDePointeA1024SurUnRouleauDe58) {
  auto s = lancer_station();
  const auto mode = [&](const char* m, int largeur) {
    ASSERT_EQ(std::system((std::string("xrandr --addmode DUMMY0 ") + m + " 2>/dev/null; xrandr --output DUMMY0 --mode " + m).c_str()), 0);
    ASSERT_TRUE(attendre([&] { return s.executer("return window.innerWidth") == largeur; }, 15s))
        << s.executer("return [window.innerWidth, window.innerHeight]").dump();
  };
  struct ModeRendu {
    ~ModeRendu() { (void)std::system("xrandr --output DUMMY0 --mode 1280x1024 --pos 0x0"); }
  } mode_rendu;
  const auto capturer = [&](const std::string& nom) {
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / nom);
  };
  const auto encaisser = [&] { return s.executer("return [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Encaisser'))?.textContent.trim() ?? ''"); };
  mode("1024x768_60", 1024);
  ouvrir_accueil(s);
  regler_impression(s, 58);
  ouvrir_comptoir(s);

  // The demo's price lists follow the clock (happy hour, week-end nights): these sums are at the card
  // price, chosen once the cart holds a line.
  const auto prix_carte_choisi = [&] {
    s.executer("const b = [...document.querySelectorAll('.comptoir-tarifs button')].find((x) => x.textContent.trim() === 'Prix carte');"
               " if (b && b.getAttribute('aria-pressed') !== 'true') b.click();");
  };

  // A discount on a cart emptied with "−" does not reach the next customer.
  toucher_tuile(s, "Vodka Smirnoff 70 cl");
  prix_carte_choisi();
  s.saisir(champ("Remise"), "1000");
  ASSERT_TRUE(attendre([&] { return encaisser() == "Encaisser 19\u202f000 FCFA"; })) << encaisser();
  s.cliquer("//button[@aria-label='Retirer un Vodka Smirnoff 70 cl']");
  ASSERT_TRUE(s.attendre_texte("Touchez un article pour commencer la vente.")) << s.texte();
  toucher_tuile(s, "Vodka Smirnoff 70 cl");
  prix_carte_choisi();
  EXPECT_TRUE(attendre([&] { return encaisser() == "Encaisser 20\u202f000 FCFA"; })) << encaisser();
  EXPECT_EQ(s.executer("return document.querySelector('.paiement label input').value"), "");

  // A discount above the till's ceiling is refused at once and stays off the total.
  s.saisir(champ("Remise"), "5000");
  ASSERT_TRUE(s.attendre_texte("Remise plafonnée à 10 % du sous-total pour cette caisse.")) << s.texte();
  EXPECT_EQ(encaisser(), "Encaisser 20\u202f000 FCFA");
  s.saisir(champ("Remise"), "0");

  // Ten bottles typed on the keypad take the whole stock: "+" and the tile stop there.
  s.cliquer("//button[starts-with(@aria-label,'Quantité de Vodka')]");
  for (const char* t : {"1", "0"}) s.cliquer("//*[@role='dialog']//button[@aria-label='" + std::string(t) + "']");
  s.cliquer("//*[@role='dialog']//button[normalize-space()='Valider']");
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelector('.panier-nombre')?.textContent") == "10"; })) << s.texte();
  EXPECT_EQ(s.executer("return document.querySelector(\"button[aria-label='Ajouter un Vodka Smirnoff 70 cl']\").disabled"), true);
  EXPECT_TRUE(s.texte().find("Épuisé") != std::string::npos) << s.texte();
  s.cliquer("//button[@aria-label='Retirer un Vodka Smirnoff 70 cl']");
  EXPECT_EQ(s.executer("return document.querySelector(\"button[aria-label='Ajouter un Vodka Smirnoff 70 cl']\").disabled"), false);

  // A notice comes and goes above the work without moving it.
  s.cliquer("//li[contains(@class,'produit')][.//span[@class='produit-nom' and normalize-space()='Régab 65 cl']]"
            "//button[contains(@class,'produit-emballage')]");
  const std::string prix_carte = "return (() => { const r = [...document.querySelectorAll('button')].find((b) => b.textContent === 'Prix carte').getBoundingClientRect(); return [r.top, r.left]; })()";
  const auto avant = s.executer(prix_carte);
  s.cliquer(bouton("Happy hour"));
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.pile-avis .avis').length > 0") == true; })) << s.texte();
  EXPECT_EQ(s.executer(prix_carte), avant);
  s.cliquer(bouton("Prix carte"));

  // Thirty lines: the one just added, then one touched again far up, stay in view.
  const auto noms = s.executer(
      "return [...document.querySelectorAll('.produit')].filter((p) => !p.querySelector('.produit-tuile').disabled &&"
      " !p.textContent.includes('Options')).map((p) => p.querySelector('.produit-nom').textContent)");
  const auto en_vue = [&](int i) {
    return s.executer("const l = document.querySelector('.panier-ligne[data-ligne=\"" + std::to_string(i) + "\"]'); if (!l) return false;"
                      " const c = l.closest('.panier-lignes').getBoundingClientRect(), r = l.getBoundingClientRect();"
                      " return r.top >= c.top - 1 && r.bottom <= c.bottom + 1") == true;
  };
  int lignes = 2;
  for (const auto& nom : noms) {
    const auto n = nom.get<std::string>();
    if (lignes == 30) break;
    if (n == "Vodka Smirnoff 70 cl") continue;
    s.executer("[...document.querySelectorAll('.produit-nom')].find((e) => e.textContent === arguments[0]).scrollIntoView({ block: 'center' })", poste::Json::array({n}));
    toucher_tuile(s, n);
    ++lignes;
  }
  ASSERT_TRUE(attendre([&] { return s.executer("return document.querySelectorAll('.panier-ligne').length") == 30; })) << s.texte();
  EXPECT_TRUE(attendre([&] { return en_vue(29); })) << "the last line added is out of sight";
  const auto premier = noms[0].get<std::string>() == "Vodka Smirnoff 70 cl" ? noms[1].get<std::string>() : noms[0].get<std::string>();
  s.executer("[...document.querySelectorAll('.produit-nom')].find((e) => e.textContent === arguments[0]).scrollIntoView({ block: 'center' })", poste::Json::array({premier}));
  toucher_tuile(s, premier);
  EXPECT_TRUE(attendre([&] { return en_vue(2); })) << "the line touched again is out of sight";

  // At 1024×768: four whole lines at least, the total and "Encaisser" in the window, nothing wider than it.
  const std::string mise_en_page = R"(
    const c = document.querySelector('.panier-lignes').getBoundingClientRect();
    const entieres = [...document.querySelectorAll('.panier-ligne')].filter((l) => { const r = l.getBoundingClientRect(); return r.top >= c.top - 1 && r.bottom <= c.bottom + 1; }).length;
    const dedans = (e) => { const r = e.getBoundingClientRect(); return r.top >= 0 && r.bottom <= innerHeight && r.right <= innerWidth; };
    const bouton = [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Encaisser'));
    const large = document.documentElement.scrollWidth <= innerWidth && ![...document.querySelectorAll('.comptoir *')].some((e) =>
      ['auto', 'scroll'].includes(getComputedStyle(e).overflowX) && e.scrollWidth > e.clientWidth + 1);
    return [entieres >= 4 ? '' : entieres + ' whole cart lines', dedans(document.querySelector('.totaux .total')) ? '' : 'the total out of the window',
            dedans(bouton) ? '' : '"Encaisser" out of the window', large ? '' : 'something scrolls sideways'].filter((x) => x);)";
  EXPECT_EQ(s.executer(mise_en_page), poste::Json::array());
  capturer("comptoir-1024-panier-plein.png");
  mode("1280x1024", 1280);
  EXPECT_EQ(s.executer(mise_en_page), poste::Json::array());
  capturer("comptoir-1280-panier-plein.png");
  mode("1024x768_60", 1024);

  // A double touch on "Encaisser": one sale, and the second touch ends nothing.
  s.cliquer(bouton("Montant exact"));
  const auto centre = s.executer(
      "const b = [...document.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith('Encaisser')).getBoundingClientRect();"
      " window.essaiNouvelle = null; new MutationObserver((_, o) => { const n = [...document.querySelectorAll('button')].find((x) => x.textContent === 'Nouvelle vente');"
      " if (n) { window.essaiNouvelle = n.disabled; o.disconnect(); } }).observe(document.body, { childList: true, subtree: true });"
      " return [b.left + b.width / 2, b.top + b.height / 2]");
  s.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
  ASSERT_TRUE(s.attendre_texte("Vente encaissée", 30s)) << s.texte();
  EXPECT_EQ(s.executer("return window.essaiNouvelle"), true) << "\"Nouvelle vente\" took touches at once";
  const auto sous_le_doigt = s.executer(
      "const e = document.elementFromPoint(arguments[0], arguments[1]); e.setAttribute('data-essai', 'second'); return e.closest('button')?.textContent ?? ''",
      centre);
  EXPECT_EQ(sous_le_doigt, "") << "a button sits where \"Encaisser\" was";
  s.cliquer("//*[@data-essai='second']");
  EXPECT_TRUE(s.texte().find("Imprimer le ticket") != std::string::npos) << s.texte();
  EXPECT_TRUE(attendre([&] { return s.executer("return [...document.querySelectorAll('button')].find((x) => x.textContent === 'Nouvelle vente').disabled") == false; }));
  EXPECT_EQ(s.executer("const t = document.querySelector('.apres-vente-ticket .ticket'); return t.scrollWidth <= t.clientWidth && t.getBoundingClientRect().right <= innerWidth"), true)
      << "the receipt on screen scrolls sideways";
  capturer("vente-1024.png");
  mode("1280x1024", 1280);
  capturer("vente-1280.png");
  mode("1024x768_60", 1024);

  // On 58 mm paper no amount splits; the crate reads "9 000 FCFA" whole.
  ASSERT_TRUE(attendre([&] { return recus().size() == 1; }, 30s)) << recus().size();
  const auto papier = lignes_imprimees(recus()[0].octets);
  bool casier = false;
  for (const auto& l : papier) {
    EXPECT_FALSE(l.starts_with("000") || l.starts_with("FCFA") || l.ends_with(" x 9")) << l;
    casier = casier || l.starts_with("9 000 FCFA");
  }
  EXPECT_TRUE(casier) << recus()[0].octets;
  const auto numero = s.executer(
      "return [...document.querySelectorAll('.apres-vente-ticket .ticket-ligne')].map((l) => l.textContent.trim()).find((t) => t.startsWith('Ticket '))?.slice(7) ?? ''").get<std::string>();
  ASSERT_TRUE(numero.starts_with("BB-C")) << numero;

  // The journal finds the number printed, prefix and all; the cancelled ticket reprints as cancelled.
  s.cliquer(bouton("Accueil"));
  s.cliquer(bouton_contenant("Journal"));
  s.saisir("//input[@aria-label='Rechercher un ticket']", numero);
  s.cliquer("//button[contains(@class,'journal-ligne')][.//strong[starts-with(normalize-space(),'" + numero + "')]]");
  s.cliquer(bouton("Annuler ce ticket"));
  s.saisir("//*[@role='dialog']//input", "Client parti");
  s.cliquer("//*[@role='dialog']//button[normalize-space()='Annuler le ticket']");
  ASSERT_TRUE(s.attendre_texte("Ticket annulé : Client parti", 30s)) << s.texte();
  ASSERT_TRUE(s.attendre_texte("*** ANNULÉ ***")) << s.texte();
  s.cliquer(bouton("Réimprimer"));
  ASSERT_TRUE(attendre([&] { return recus().size() == 2; }, 30s)) << recus().size();
  const auto copie = recus()[1].octets;
  for (const char* marque : {"*** ANNUL\x90 ***", "*** DUPLICATA ***", "Motif : Client parti", "ANNUL\x90 - NON VALABLE"}) {
    EXPECT_NE(copie.find(marque), std::string::npos) << marque << "\n" << copie;
  }
  capturer("journal-annule-1024.png");

  // Five windows open: "Accueil" and the window shown stay in the tab bar, at 1024 and 1280.
  for (const char* tuile : {"Clôture de caisse", "Synchronisation", "Réglages du poste"}) {
    s.cliquer(bouton("Accueil"));
    s.cliquer(bouton_contenant(tuile));
  }
  const std::string onglets = R"(
    const nav = document.querySelector('nav.onglets').getBoundingClientRect();
    const vu = (b) => { const r = b.getBoundingClientRect(), z = b.closest('.onglets-fenetres')?.getBoundingClientRect() ?? nav;
      return r.width > 0 && r.left >= Math.max(nav.left, z.left) - 1 && r.right <= Math.min(nav.right, z.right, innerWidth) + 1; };
    const accueil = [...document.querySelectorAll('nav.onglets button')].find((b) => b.textContent.trim() === 'Accueil');
    const courant = document.querySelector('nav.onglets .onglets-fenetres [aria-current="page"]');
    return [document.querySelectorAll('nav.onglets .onglet-groupe').length, vu(accueil), !!courant && vu(courant)];)";
  EXPECT_EQ(s.executer(onglets), poste::Json::parse("[5, true, true]"));
  capturer("onglets-1024.png");
  mode("1280x1024", 1280);
  EXPECT_EQ(s.executer(onglets), poste::Json::parse("[5, true, true]"));
  s.cliquer(bouton("Accueil"));
  capturer("accueil-1280.png");
  mode("1024x768_60", 1024);
  capturer("accueil-1024.png");
  // Every home tile's label and face fit inside the tile, words whole.
  s.executer("document.querySelector('.poste-corps').scrollTop = 1e6");
  const auto debordes = s.executer(R"(
    return [...document.querySelectorAll('.grille .tuile')].filter((t) => {
      const r = t.getBoundingClientRect();
      return [...t.querySelectorAll('span')].some((e) => { const q = e.getBoundingClientRect();
        return q.width > 0 && (q.bottom > r.bottom + 1 || q.right > r.right + 1 || e.scrollWidth > e.clientWidth + 1); });
    }).map((t) => t.textContent);)");
  EXPECT_EQ(debordes, poste::Json::array());
  capturer("accueil-1024-bas.png");
}

TEST_F(Comptoir, HorsLigneLaVenteAttendSousSonNumeroProvisoireMemeApresUnRedemarrage) {
  {
    auto s = lancer_station();
    ouvrir_accueil(s);
    regler_impression(s);
    ouvrir_comptoir(s);  // the counter's snapshot is taken with the open session
    s.cliquer(bouton("Accueil"));
    service_.reset();
    ouvrir_comptoir(s);
    toucher_tuile(s, "Régab 65 cl");
    s.cliquer(bouton("Montant exact"));
    s.cliquer("//button[starts-with(normalize-space(),'Encaisser')]");
    ASSERT_TRUE(s.attendre_texte("Vente encaissée", 30s)) << s.texte();
    ASSERT_TRUE(s.attendre_texte("PROVISOIRE-")) << s.texte();
    ASSERT_TRUE(attendre([&] { return recus().size() == 1; }, 30s)) << recus().size();
    EXPECT_NE(recus()[0].octets.find("PROVISOIRE-"), std::string::npos);
    s.fermer();
  }
  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Personnaliser", 30s)) << s.texte();
  const auto comptes = invoquer(s, "file_compter_par_espace", {{"userId", PROPRIETAIRE_ID}});
  ASSERT_TRUE(comptes.contains("valeur")) << comptes.dump();
  ASSERT_EQ(comptes["valeur"].size(), 1u) << comptes.dump();
  const auto espace = comptes["valeur"][0][0].get<std::string>();
  const auto file = invoquer(s, "file_lire", {{"portee", {{"userId", PROPRIETAIRE_ID}, {"espace", espace}}}});
  ASSERT_TRUE(file.contains("valeur")) << file.dump();
  ASSERT_EQ(file["valeur"].size(), 1u) << file.dump();
  EXPECT_EQ(file["valeur"][0].value("statut", ""), "en_attente") << file.dump();
}

TEST_F(Comptoir, TicketDEssaiSur58MillimetresAvecSaRegleDe32Caracteres) {
  auto s = lancer_station();
  ouvrir_accueil(s);
  regler_impression(s);
  s.cliquer(bouton_contenant("Imprimante"));
  // The roll's buttons wait while the window reads the printers.
  ASSERT_TRUE(attendre([&] {
    s.cliquer(bouton("58 mm · 32 car."));
    return s.executer("return [...document.querySelectorAll('button[aria-pressed=\"true\"]')]"
                      ".some((b) => b.textContent === '58 mm · 32 car.')") == true;
  })) << s.texte();
  ASSERT_TRUE(attendre([&] {
    return s.executer("return [...document.querySelectorAll('button')].some((b) => b.textContent === \"Imprimer un ticket d'essai\" && !b.disabled)") == true;
  }));
  s.cliquer(bouton("Imprimer un ticket d'essai"));
  ASSERT_TRUE(attendre([&] { return recus().size() == 1; }, 30s)) << recus().size();
  const auto octets = recus()[0].octets;
  EXPECT_NE(octets.find("12345678901234567890123456789012\n"), std::string::npos);
  EXPECT_EQ(octets.find("123456789012345678901234567890123"), std::string::npos);
}

// The words that name the system follow the station's own: this build is not on Windows, so the
// home screen, the printer window, a job cancelled in the queue and the settings never say it.
TEST_F(Comptoir, LesEcransDuPosteNommentSonSystemeJamaisWindows) {
  cups_->ajouter_file("Annule-essai", ModeImprimante::Annule);
  auto s = lancer_station();
  ouvrir_accueil(s);
  const auto capturer = [&](const char* nom) {
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / nom);
  };
  const auto sans_windows = [&](const char* ecran) {
    const auto texte = s.texte();
    EXPECT_EQ(texte.find("Windows"), std::string::npos) << ecran << " : " << texte;
  };
  ASSERT_TRUE(s.attendre_texte("Thème du système")) << s.texte();
  sans_windows("accueil");
  capturer("systeme-accueil.png");

  s.cliquer(bouton_contenant("Imprimante"));
  ASSERT_TRUE(s.attendre_texte("Annule-essai", 30s)) << s.texte();
  EXPECT_NE(s.texte().find("Dialogue d'impression du système"), std::string::npos) << s.texte();
  sans_windows("imprimante");
  s.cliquer("//button[@role='radio'][.//span[normalize-space()='Annule-essai']]");
  ASSERT_TRUE(attendre([&] {
    return s.executer("return [...document.querySelectorAll('button')].some((b) => b.textContent === \"Imprimer un ticket d'essai\" && !b.disabled)") == true;
  }));
  s.cliquer(bouton("Imprimer un ticket d'essai"));
  ASSERT_TRUE(s.attendre_texte("travail annulé par le système d'impression", 30s)) << s.texte();
  sans_windows("refus d'impression");
  capturer("systeme-imprimante.png");

  s.cliquer(bouton("Accueil"));
  s.cliquer(bouton_contenant("Réglages du poste"));
  ASSERT_TRUE(s.attendre_texte("Notifications du système")) << s.texte();
  EXPECT_NE(s.texte().find("Essayer une notification du système"), std::string::npos) << s.texte();
  sans_windows("réglages");
  capturer("systeme-reglages.png");
}

// What a cashier meets when something is missing reads in French: the sign-in form sent empty, the
// counter opened with the hosted service gone and nothing saved to fall back on, and the printer
// window with no print scheduler answering (libcups says "Bad file descriptor"), and a notification
// tried where no notification service runs.
TEST_F(Comptoir, CeQueLeCaissierLitQuandQuelqueChoseManqueEstEnFrancais) {
  auto s = lancer_station();
  const auto capturer = [&](const char* nom) {
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / nom);
  };
  const std::regex anglais(
      R"(\b(failed|fail|error|errors|please|fill|field|load|bad|descriptor|cannot|unable|network|fetch|not found|undefined|null|NaN|object)\b)",
      std::regex::icase);
  const auto sans_anglais = [&](const char* ecran) {
    const auto texte = s.texte();
    std::smatch m;
    EXPECT_FALSE(std::regex_search(texte, m, anglais)) << ecran << " : « " << m.str() << " » dans\n" << texte;
  };

  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  s.cliquer(bouton("Se connecter"));
  ASSERT_TRUE(s.attendre_texte("Indiquez votre adresse e-mail.")) << s.texte();
  EXPECT_EQ(s.executer("return document.querySelector('form').noValidate"), true);
  sans_anglais("connexion vide");
  capturer("francais-connexion-vide.png");

  ouvrir_accueil(s);
  service_.reset();
  s.cliquer(bouton_contenant("Comptoir"));
  ASSERT_TRUE(s.attendre_texte("Le comptoir n'a pas pu être chargé", 60s)) << s.texte();
  sans_anglais("comptoir non chargé");
  capturer("francais-comptoir.png");

  cups_.reset();
  s.cliquer(bouton("Accueil"));
  s.cliquer(bouton_contenant("Imprimante"));
  ASSERT_TRUE(s.attendre_texte("Liste des imprimantes illisible", 30s)) << s.texte();
  EXPECT_NE(s.texte().find("le service d'impression ne répond pas"), std::string::npos) << s.texte();
  sans_anglais("imprimante sans ordonnanceur");
  capturer("francais-imprimante.png");

  // This desktop's session bus runs no notification service: the try says so, not "envoyée".
  s.cliquer(bouton("Accueil"));
  s.cliquer(bouton_contenant("Réglages du poste"));
  // Touched again until heard: the settings may still be reading the preferences that enable it.
  ASSERT_TRUE(attendre([&] {
    if (s.texte().find("Notification non envoyée") != std::string::npos) return true;
    try {
      s.cliquer(bouton("Essayer une notification du système"), 1s);
    } catch (const std::exception&) {
    }
    return s.attendre_texte("Notification non envoyée", 2s);
  })) << s.texte();
  EXPECT_NE(s.texte().find("Aucun service de notifications ne répond sur ce poste"), std::string::npos) << s.texte();
  EXPECT_EQ(s.texte().find("Notification envoyée"), std::string::npos) << s.texte();
  sans_anglais("notification sans service");
  capturer("francais-notification.png");
}

// A scanner types into whatever has the focus: after a suggestion is touched on the free delivery
// note, the crate's barcode read straight away still adds its line.
TEST_F(Comptoir, ReceptionLibreLeScanApresUneSuggestionAjouteSaLigne) {
  auto s = lancer_station();
  ouvrir_accueil(s);
  s.cliquer(bouton_contenant("Réception"));
  s.cliquer(bouton("Bordereau libre"));
  s.saisir("//input[@aria-label='Scanner ou chercher un article à ajouter']", "Castel");
  s.cliquer("//*[@role='listbox'][@aria-label='Suggestions']//button[contains(normalize-space(),'Castel 65 cl')]");
  const auto lignes = [&] {
    return s.executer("return [...document.querySelectorAll('.lignes-note > li')].map((l) => l.textContent)");
  };
  ASSERT_TRUE(attendre([&] { return lignes().size() == 1; })) << s.texte();
  s.taper(std::string("3000000000001") + "\ue007");
  ASSERT_TRUE(attendre([&] { return lignes().size() == 2; })) << s.texte();
  const auto l = lignes();
  EXPECT_NE(l[0].get<std::string>().find("Castel 65 cl"), std::string::npos) << l;
  EXPECT_NE(l[1].get<std::string>().find("Régab 65 cl"), std::string::npos) << l;
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "reception-libre.png");
}

}  // namespace
