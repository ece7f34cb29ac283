// Table service in the real station, two stations at once (two data folders, each under its own
// session bus) against the stand-in and a private CUPS: A takes an order at table T2 and sends it;
// B, with automatic preparation tickets on, prints the kitchen's ticket and the bar's on their own
// queues, once, and not again after a restart; B moves the kitchen ticket along the pass and A is
// told the dish is ready; A settles the bill in cash, the receipt prints with the drawer and the
// table is free again.
#include <gtest/gtest.h>

#include <set>

#include <csignal>

#include "support/cups_essai.hpp"
#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;

constexpr const char* CAISSE_A = "Ticket-A";
constexpr const char* CUISINE = "Cuisine-B";
constexpr const char* BAR = "Bar-B";
const std::string ZONE_CUISINE = "0000000d-0000-4000-8000-000000000001";
const std::string ZONE_BAR = "0000000d-0000-4000-8000-000000000002";

// A session bus of its own, for a second station in the same desktop.
class BusPrive {
 public:
  BusPrive() {
    const auto sortie = sortie_de("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    const auto fin = sortie.find('\n');
    adresse_ = sortie.substr(0, fin);
    pid_ = std::atoi(sortie.c_str() + fin + 1);
  }
  ~BusPrive() {
    if (pid_ > 0) ::kill(pid_, SIGTERM);
  }
  BusPrive(const BusPrive&) = delete;
  BusPrive& operator=(const BusPrive&) = delete;
  const std::string& adresse() const { return adresse_; }

 private:
  std::string adresse_;
  int pid_ = -1;
};

class Salle : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    cups_.emplace();  // before the stations' environments are taken
    for (const char* file : {CAISSE_A, CUISINE, BAR}) cups_->ajouter_file(file, ModeImprimante::Imprime);
    service_.emplace(*port);
    pilote_a_.emplace(dossier_a_.chemin());
    // B's driver, and the station it launches, take B's bus from the environment it starts with.
    const std::string bus_du_bureau = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_b_.adresse().c_str(), 1);
    pilote_b_.emplace(dossier_b_.chemin());
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_du_bureau.c_str(), 1);
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }

  static void se_connecter(SessionWebDriver& s, const std::string& email, const std::string& mot_de_passe) {
    ASSERT_TRUE(s.attendre_texte("Connexion au poste", 60s)) << s.texte();
    essai::se_connecter(s, email, mot_de_passe);
    ASSERT_TRUE(s.attendre_texte("Personnaliser", 60s)) << s.texte();
  }

  static void regler(SessionWebDriver& s, const poste::Json& changements) {
    auto r = invoquer(s, "impression_reglages_lire");
    ASSERT_TRUE(r.contains("valeur")) << r.dump();
    r["valeur"].update(changements);
    const auto e = invoquer(s, "impression_reglages_enregistrer", {{"reglages", r["valeur"]}});
    ASSERT_TRUE(e.contains("valeur")) << e.dump();
  }

  static void tuile(SessionWebDriver& s, const std::string& debut) {
    s.cliquer(bouton("Accueil"));
    s.cliquer("(//button[starts-with(normalize-space(),'" + debut + "')])[1]");
  }

  static void commander(SessionWebDriver& s, const std::string& produit) {
    s.cliquer("//*[contains(@class,'addition-menu')]//li[contains(@class,'produit')][contains(normalize-space(),\"" + produit +
              "\")]//button");
  }

  static void capturer(SessionWebDriver& s, const std::string& nom) {
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / (nom + ".png"));
  }

  std::size_t recus(const char* file) const { return cups_->recus(file).size(); }

  DossierTemporaire dossier_a_, dossier_b_;
  std::optional<CupsEssai> cups_;
  std::optional<ServiceEssai> service_;
  BusPrive bus_b_;
  std::optional<PiloteWebDriver> pilote_a_, pilote_b_;
};

TEST_F(Salle, CommandeEnvoyeeBonsImprimesUneFoisPassePretEtAdditionReglee) {
  auto station_a = std::make_unique<SessionWebDriver>(pilote_a_->ouvrir_session(station(), {}));
  auto station_b = std::make_unique<SessionWebDriver>(pilote_b_->ouvrir_session(station(), {}));
  se_connecter(*station_a, "gerant@maquis-essai.cm", "Baobab-Gerant-2");
  se_connecter(*station_b, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
  regler(*station_a, {{"imprimante", CAISSE_A}, {"impressionAuto", true}, {"tiroirEspeces", true}, {"bonsAuto", false}});
  regler(*station_b, {{"imprimante", nullptr}, {"bonsAuto", true},
              {"routesBons", {{{"zoneId", ZONE_CUISINE}, {"imprimante", CUISINE}}, {{"zoneId", ZONE_BAR}, {"imprimante", BAR}}}}});
  // The till reads its print settings when it starts.
  station_a.reset();
  station_b.reset();
  station_a = std::make_unique<SessionWebDriver>(pilote_a_->ouvrir_session(station(), {}));
  station_b = std::make_unique<SessionWebDriver>(pilote_b_->ouvrir_session(station(), {}));
  ASSERT_TRUE(station_a->attendre_texte("Personnaliser", 60s)) << station_a->texte();
  ASSERT_TRUE(station_b->attendre_texte("Personnaliser", 60s)) << station_b->texte();
  auto& a = *station_a;
  // Settling needs the waiter's cash session.
  tuile(a, "Comptoir");
  ASSERT_TRUE(attendre([&] {
    return a.executer("return [...document.querySelectorAll('button')].some((b) => b.textContent === 'Ouvrir la caisse') ||"
                      " !!document.querySelector('.produit-tuile')") == true;
  }, 30s)) << a.texte();
  if (a.executer("return !document.querySelector('.produit-tuile')") == true) a.cliquer(bouton("Ouvrir la caisse"));
  ASSERT_TRUE(attendre([&] { return a.executer("return !!document.querySelector('.produit-tuile')") == true; }, 30s)) << a.texte();

  // A: two dishes and a drink at T2, sent.
  tuile(a, "Salle");
  a.cliquer("//button[contains(@class,'table-carte')][.//strong[normalize-space()='T2']]");
  ASSERT_TRUE(a.attendre_texte("Table T2", 30s)) << a.texte();
  commander(a, "Ndolé viande");
  commander(a, "Brochettes de bœuf");
  commander(a, "Castel 65 cl");
  a.cliquer(bouton("Ajouter à l'addition"));
  ASSERT_TRUE(a.attendre_texte("Commande ajoutée à l'addition")) << a.texte();
  capturer(a, "salle-addition");
  a.cliquer(bouton("Envoyer en cuisine"));
  ASSERT_TRUE(a.attendre_texte("Envoi 1 parti")) << a.texte();

  // B prints each zone's ticket on its own queue, within seconds, once.
  ASSERT_TRUE(attendre([&] { return recus(CUISINE) == 1 && recus(BAR) == 1; }, 30s)) << recus(CUISINE) << " " << recus(BAR);
  EXPECT_NE(cups_->recus(CUISINE)[0].octets.find("Brochettes"), std::string::npos);
  EXPECT_NE(cups_->recus(BAR)[0].octets.find("Castel 65 cl"), std::string::npos);
  // Started again, B's watcher reads the pass at once, then again at each change of the tickets;
  // each pass stamps its reading first, and a pass starts only once the one before has ended. A stamp
  // after the restart, then another after the kitchen ticket is started: the first pass, which would
  // have printed again, is over.
  const auto redemarre = static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  station_b.reset();
  station_b = std::make_unique<SessionWebDriver>(pilote_b_->ouvrir_session(station(), {}));
  ASSERT_TRUE(station_b->attendre_texte("Personnaliser", 60s)) << station_b->texte();
  std::set<double> releves;
  const auto releves_apres_redemarrage = [&](std::size_t n) {
    return attendre([&] {
      const auto r = station_b->executer("return Number(localStorage.getItem('quillmark-poste-bons-veille'))");
      if (r.is_number() && r.get<double>() > redemarre) releves.insert(r.get<double>());
      return releves.size() >= n;
    }, 60s);
  };
  ASSERT_TRUE(releves_apres_redemarrage(1)) << station_b->texte();

  // B's pass: started, then ready; A's notification centre says so.
  tuile(*station_b, "Passe");
  station_b->cliquer("//*[@role='tab'][normalize-space()='Cuisine']");
  station_b->cliquer("//*[contains(@class,'bon-carte')][contains(normalize-space(),'Table T2')]//button[normalize-space()='Commencer']");
  ASSERT_TRUE(releves_apres_redemarrage(2)) << releves.size();
  EXPECT_EQ(recus(CUISINE), 1u);
  EXPECT_EQ(recus(BAR), 1u);
  station_b->cliquer("//section[@aria-label='En préparation']//*[contains(@class,'bon-carte')][contains(normalize-space(),'Table T2')]"
             "//button[normalize-space()='Prêt']");
  capturer(*station_b, "salle-passe");
  const std::string cloche = "//button[starts-with(@aria-label,'Notifications')]";
  ASSERT_TRUE(attendre([&] {
    return a.executer("return document.evaluate(arguments[0], document, null, 9, null).singleNodeValue?.getAttribute('aria-label') ?? ''",
                      poste::Json::array({cloche})).get<std::string>().find("non lue") != std::string::npos;
  }, 90s)) << a.texte();
  a.cliquer(cloche);
  EXPECT_TRUE(a.attendre_texte("Prêt à servir · Table T2")) << a.texte();
  a.cliquer("//*[@role='dialog']//button[normalize-space()='Fermer']");

  // A settles the whole bill in cash: the receipt with the drawer, the table free.
  const auto avant = recus(CAISSE_A);
  a.cliquer("//*[contains(@class,'addition-corps')]//button[normalize-space()='Encaisser']");
  a.saisir("//*[@role='dialog']//label[contains(normalize-space(),'Espèces reçues')]//input", "20000");
  capturer(a, "salle-encaisser");
  a.cliquer("//*[@role='dialog']//button[starts-with(normalize-space(),'Encaisser ')]");
  ASSERT_TRUE(a.attendre_texte("L'addition est réglée.", 30s)) << a.texte();
  capturer(a, "salle-reglee");
  ASSERT_TRUE(attendre([&] { return recus(CAISSE_A) == avant + 1; }, 30s)) << a.texte();
  EXPECT_EQ(cups_->recus(CAISSE_A).back().octets.find(std::string("\x1b\x70\x00\x19\xfa", 5)), 5u);
  a.cliquer("//*[@role='dialog']//button[normalize-space()='Fermer']");
  EXPECT_TRUE(attendre([&] {
    return a.executer("return [...document.querySelectorAll('.table-carte')].some((t) =>"
                      " t.querySelector('.table-libelle')?.textContent === 'T2' && /Libre/.test(t.textContent))") == true;
  }, 30s)) << a.texte();
}

}  // namespace
