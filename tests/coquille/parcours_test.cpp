// The till in the real station window, driven by WebKitWebDriver against the stand-in hosted
// service on the build's own address: the interface is the one the station embeds, and the bridge,
// the base and the vault are real. What a newcomer does first from the run command: sign in to the
// demo shop, pick the workspace, lock, set a PIN, switch cashier by PIN and back; then the Google
// sign-in through the desktop's browser, the check-in under the station's identity, and the offline
// restarts (with and without a PIN).
#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "support/cups_essai.hpp"
#include "support/service_essai.hpp"
#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
using namespace std::chrono_literals;

constexpr const char* ENTREE = "\ue007";
const std::string PROPRIETAIRE_ID = "00000001-0000-4000-8000-000000000001";
const std::string CAISSIER_ID = "00000001-0000-4000-8000-000000000004";

class Parcours : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto port = port_service_de_la_construction();
    if (!port) GTEST_SKIP() << "the station is built for a remote service; the stand-in cannot stand in";
    service_.emplace(*port);
    pilote_.emplace(dossier_.chemin());
  }

  SessionWebDriver lancer_station() {
    // One station per folder: a station still closing would take the new launch's link and end it.
    EXPECT_TRUE(attendre([&] { return !processus_en_cours(station()); }, 15s)) << "the previous station did not end";
    return pilote_->ouvrir_session(station(), {});
  }

  static std::string station() { return std::getenv("QUILLMARK_POSTE"); }

  // The PIN typed on the keyboard, then Enter, once the pad takes keys.
  static void pin(SessionWebDriver& s, const std::string& chiffres) {
    attendre([&] { return s.executer("return !!document.querySelector('.pave .pave-touche:not([disabled])')") == true; });
    s.taper(chiffres + ENTREE);
  }

  // A new PIN: typed, then typed again when asked.
  static void creer_pin(SessionWebDriver& s, const std::string& chiffres) {
    pin(s, chiffres);
    ASSERT_TRUE(s.attendre_texte("Tapez-le une seconde fois.")) << s.texte();
    pin(s, chiffres);
  }

  // The owner signed in, on the demo shop's workspace, locked behind her new PIN 2468.
  static void verrouiller_la_proprietaire(SessionWebDriver& s) {
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();
  ASSERT_NO_FATAL_FAILURE(choisir_le_baobab(s));
  ASSERT_NO_FATAL_FAILURE(verrouiller_avec_un_nouveau_pin(s));
  }

  // The workspace, picked from the chooser.
  static void choisir_le_baobab(SessionWebDriver& s) {
  s.cliquer(bouton("Changer d'espace"));
  ASSERT_TRUE(s.attendre_texte("Quel comptoir tenez-vous ?")) << s.texte();
  s.cliquer("//*[contains(@class,'espaces')]//button[normalize-space()='Maquis Le Baobab']");
  ASSERT_TRUE(s.attendre_texte("Changer de caissier")) << s.texte();
  }

  // Locking without a PIN asks the owner for one first, twice: 2468.
  static void verrouiller_avec_un_nouveau_pin(SessionWebDriver& s) {
  s.cliquer(bouton_contenant("Changer de caissier"));
  ASSERT_TRUE(s.attendre_texte("Votre code PIN, Awa Ndong")) << s.texte();
  ASSERT_NO_FATAL_FAILURE(creer_pin(s, "2468"));
  ASSERT_TRUE(s.attendre_texte("Poste verrouillé")) << s.texte();
  }

  // Makes tests/coquille/navigateur-essai.sh this desktop's browser for http(s) links.
  void installer_navigateur() const {
    const auto& r = dossier_.chemin();
    std::filesystem::create_directories(r / "donnees" / "applications");
    std::filesystem::create_directories(r / "config");
    ecrire_fichier(r / "donnees" / "applications" / "navigateur-essai.desktop",
                   "[Desktop Entry]\nType=Application\nName=Navigateur d'essai\nExec=\"" +
                       std::string(std::getenv("NAVIGATEUR_ESSAI")) +
                       "\" %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
    ecrire_fichier(r / "config" / "mimeapps.list",
                   "[Default Applications]\nx-scheme-handler/http=navigateur-essai.desktop\n"
                   "x-scheme-handler/https=navigateur-essai.desktop\n");
  }

  std::string journal_station() const {
    return lire_fichier(dossier_.chemin() / "etat" / "quillmark.poste" / "logs" / "poste.log");
  }

  DossierTemporaire dossier_;
  std::optional<ServiceEssai> service_;
  std::optional<PiloteWebDriver> pilote_;
};

// A switch reloads the page: the mark set before it is gone once the new page runs.
void marquer_page(SessionWebDriver& s) { s.executer("window.essaiAvantRechargement = true"); }

bool deverrouille_apres_rechargement(SessionWebDriver& s, const std::string& caissier) {
  return attendre(
      [&] {
        try {
          const auto v = s.executer(
              "return window.essaiAvantRechargement === undefined && !document.querySelector('.verrou') &&"
              " document.querySelector('.barre')?.innerText.includes(arguments[0])",
              poste::Json::array({caissier}));
          return v == true;
        } catch (const std::exception&) {
          return false;  // between the two pages
        }
      },
      30s);
}

TEST_F(Parcours, ConnexionEspaceVerrouPinEtChangementDeCaissier) {
  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte() << service_->journal();
  EXPECT_TRUE(s.attendre_texte("Maquis Le Baobab"));

  ASSERT_NO_FATAL_FAILURE(choisir_le_baobab(s));
  ASSERT_NO_FATAL_FAILURE(verrouiller_avec_un_nouveau_pin(s));

  // Another seeded cashier signs in with the password and sets a PIN at the welcome.
  s.cliquer(bouton("Se connecter avec un mot de passe"));
  se_connecter(s, "junior@maquis-essai.cm", "Baobab-Caisse-4");
  ASSERT_TRUE(s.attendre_texte("Bienvenue au comptoir, Junior.")) << s.texte();
  ASSERT_NO_FATAL_FAILURE(creer_pin(s, "1357"));
  ASSERT_TRUE(s.attendre_texte("C'est noté.")) << s.texte();
  s.cliquer(bouton("Continuer"));
  // Touched again while the welcome is still there: a touch during its last step may go unheard.
  ASSERT_TRUE(attendre([&] {
    if (s.texte().find("J'ai compris, au comptoir") != std::string::npos) {
      try {
        s.cliquer(bouton("J'ai compris, au comptoir"), 1s);
      } catch (const std::exception&) {
      }
    }
    return s.texte().find("Changer de caissier") != std::string::npos;
  }, 30s)) << s.texte();

  // Both are on the station's roster with a PIN, and both sessions sit in the vault, encrypted.
  const auto roster = invoquer(s, "caissiers_lister");
  ASSERT_TRUE(roster.contains("valeur")) << roster;
  std::set<std::string> avec_pin;
  for (const auto& c : roster["valeur"]) {
    if (c.value("aUnPin", false)) avec_pin.insert(c.value("userId", ""));
  }
  EXPECT_EQ(avec_pin, (std::set<std::string>{PROPRIETAIRE_ID, CAISSIER_ID})) << roster;
  const auto copie = invoquer(s, "coffre_lire", {{"cle", "quillmark-poste-session-c-" + PROPRIETAIRE_ID}});
  EXPECT_NE(copie.value("valeur", poste::Json()).dump().find(PROPRIETAIRE_ID), std::string::npos) << copie;
  const auto coffre = dossier_.chemin() / "donnees" / "quillmark.poste" / "coffre";
  ASSERT_TRUE(std::filesystem::exists(coffre / "quillmark-poste-session.dpapi"));
  for (const auto& f : std::filesystem::directory_iterator(coffre)) {
    const auto octets = lire_fichier(f.path());
    EXPECT_EQ(octets.find("maquis-essai.cm"), std::string::npos) << f.path();
    EXPECT_EQ(octets.find("access_token"), std::string::npos) << f.path();
  }
  EXPECT_EQ(s.executer("return localStorage.getItem('quillmark-poste-session')"), nullptr);

  // Switch to the owner by PIN: the page reloads unlocked on her session.
  s.cliquer(bouton_contenant("Changer de caissier"));
  s.cliquer(bouton_contenant("Awa Ndong"));
  pin(s, "0000");
  ASSERT_TRUE(s.attendre_texte("Code incorrect. 4 essais avant blocage.")) << s.texte();
  marquer_page(s);
  pin(s, "2468");
  ASSERT_TRUE(deverrouille_apres_rechargement(s, "Awa Ndong")) << s.texte();

  // And back to the cashier.
  s.cliquer(bouton_contenant("Changer de caissier"));
  s.cliquer(bouton_contenant("Junior Ella"));
  marquer_page(s);
  pin(s, "1357");
  ASSERT_TRUE(deverrouille_apres_rechargement(s, "Junior Ella")) << s.texte();

  const auto journal = journal_station();
  EXPECT_NE(journal.find("changement de caissier : " + CAISSIER_ID + " -> " + PROPRIETAIRE_ID), std::string::npos)
      << journal;
  EXPECT_NE(journal.find("changement de caissier : " + PROPRIETAIRE_ID + " -> " + CAISSIER_ID), std::string::npos);
  for (const char* secret : {"2468", "1357", "Baobab-"}) EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
}

// Five wrong PINs block the code; the password form that unblocks it starts with her e-mail.
TEST_F(Parcours, PinBloqueMeneAuMotDePasseAvecSonAdresse) {
  auto s = lancer_station();
  ASSERT_NO_FATAL_FAILURE(verrouiller_la_proprietaire(s));

  s.cliquer("//*[contains(@class,'verrou')]//button[contains(@class,'caissier')][contains(normalize-space(),'Awa Ndong')]");
  for (int reste = 4; reste >= 1; --reste) {
    pin(s, "0000");
    ASSERT_TRUE(s.attendre_texte("Code incorrect. " + std::to_string(reste) + (reste > 1 ? " essais" : " essai"))) << s.texte();
  }
  pin(s, "0000");
  ASSERT_TRUE(s.attendre_texte("Code PIN bloqué après cinq essais.")) << s.texte();
  s.cliquer(bouton("Se connecter avec le mot de passe"));
  ASSERT_TRUE(attendre([&] {
    return s.executer("const e = document.querySelector('input[type=email]'); return e ? e.value : null") ==
           "proprietaire@maquis-essai.cm";
  })) << s.texte();
  EXPECT_EQ(s.executer("return document.activeElement && document.activeElement.type"), "password");
  if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "pin-bloque-mot-de-passe.png");
}

TEST_F(Parcours, RedemarreHorsLigneSurLeDernierEspace) {
  {
    auto s = lancer_station();
    ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
    se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
    ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();
    s.fermer();
  }
  service_->arreter();

  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Hors ligne", 60s)) << s.texte() << journal_station();
  const auto t = s.texte();
  EXPECT_NE(t.find("Maquis Le Baobab"), std::string::npos) << t;
  EXPECT_NE(t.find("Awa Ndong"), std::string::npos) << t;
  EXPECT_EQ(t.find("Connexion au poste"), std::string::npos) << t;
}

// The offline restart once a cashier has a PIN: the lock screen first, then the last workspace.
TEST_F(Parcours, RedemarreHorsLigneSurLeVerrouQuandUnPinExiste) {
  {
    auto s = lancer_station();
    ASSERT_NO_FATAL_FAILURE(verrouiller_la_proprietaire(s));
    s.fermer();
  }
  service_->arreter();

  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Poste verrouillé", 60s)) << s.texte() << journal_station();
  s.cliquer("//*[contains(@class,'verrou')]//button[contains(@class,'caissier')][contains(normalize-space(),'Awa Ndong')]");
  pin(s, "2468");
  const bool ouvert = attendre(
      [&] {
        try {
          return s.executer("return !document.querySelector('.verrou')") == true;
        } catch (const std::exception&) {
          return false;  // the page reloads on unlocking
        }
      },
      30s);
  ASSERT_TRUE(ouvert) << s.texte();
  ASSERT_TRUE(s.attendre_texte("Hors ligne", 30s)) << s.texte();
  EXPECT_NE(s.texte().find("Maquis Le Baobab"), std::string::npos) << s.texte();
}

TEST_F(Parcours, ConnexionGoogleParLeNavigateurDuSystemeEtLeLienQuillmark) {
  installer_navigateur();
  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  s.cliquer(bouton("Continuer avec Google"));
  ASSERT_TRUE(s.attendre_texte("En ligne", 60s)) << s.texte() << journal_station();
  EXPECT_TRUE(s.attendre_texte("Awa Ndong")) << s.texte();

  // The browser was given the service's authorisation address, with the PKCE challenge.
  const auto ouvertes = lire_fichier(dossier_.chemin() / "navigateur-essai.log");
  EXPECT_NE(ouvertes.find("/auth/v1/authorize?"), std::string::npos) << ouvertes;
  EXPECT_NE(ouvertes.find("provider=google"), std::string::npos) << ouvertes;
  EXPECT_NE(ouvertes.find("code_challenge="), std::string::npos) << ouvertes;
  // The code reached the page through the running station, not a second one.
  EXPECT_EQ(invoquer(s, "caissiers_lister")["valeur"].size(), 1u);
}

TEST_F(Parcours, LePosteSeSignaleSousSonIdentifiantEtSonRetraitLeBloque) {
  auto s = lancer_station();
  ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
  se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
  ASSERT_TRUE(s.attendre_texte("En ligne", 30s)) << s.texte();

  // The check-in carries the station's own identity and version.
  auto poste_id = lire_fichier(dossier_.chemin() / "donnees" / "quillmark.poste" / "poste-id");
  while (!poste_id.empty() && std::isspace(static_cast<unsigned char>(poste_id.back()))) poste_id.pop_back();
  const auto postes = service_->admin("GET", "/postes");
  ASSERT_EQ(postes.size(), 1u) << postes;
  EXPECT_EQ(postes[0].value("id", ""), poste_id) << postes;
  EXPECT_EQ(postes[0].value("version", ""), s.executer_async("window.__QUILLMARK__.version().then(arguments[arguments.length - 1])")) << postes;

  // Withdrawn by the office: the next check-in (here, entering the workspace again) blocks the till.
  service_->admin("POST", "/pannes", {{"posteRevoque", {{"motif", "Caisse volée"}, {"poste", poste_id}}}});
  s.cliquer(bouton("Changer d'espace"));
  s.cliquer("//*[contains(@class,'espaces')]//button[normalize-space()='Maquis Le Baobab']");
  ASSERT_TRUE(s.attendre_texte("Ce poste n'est plus autorisé.")) << s.texte();
  EXPECT_TRUE(s.attendre_texte("Caisse volée")) << s.texte();

  service_->admin("DELETE", "/pannes");
  s.cliquer(bouton("Vérifier à nouveau"));
  EXPECT_TRUE(s.attendre_texte("Changer de caissier")) << s.texte();
}

// The home screen on a private CUPS: the owner personalises her home, which follows her to a restart
// and to another station; the drawer tile sends exactly the drawer pulse to the receipt printer.
class Accueil : public Parcours {
 protected:
  void SetUp() override {
    cups_.emplace();  // before the station's environment is taken
    cups_->ajouter_file("Ticket-80", ModeImprimante::Imprime);
    Parcours::SetUp();
  }

  static void ouvrir_accueil(SessionWebDriver& s) {
    ASSERT_TRUE(s.attendre_texte("Connexion au poste", 30s)) << s.texte();
    se_connecter(s, "proprietaire@maquis-essai.cm", "Baobab-Proprio-1");
    ASSERT_TRUE(s.attendre_texte("Personnaliser", 30s)) << s.texte();
  }

  static std::string disposition(SessionWebDriver& s) {
    return s.executer("return [...document.querySelectorAll('.famille .tuile')].map((t) =>"
                      " [...t.classList].filter((c) => c.startsWith('tuile-')).join(' ')).join(';')")
        .get<std::string>();
  }

  std::optional<CupsEssai> cups_;
};

TEST_F(Accueil, DispositionSuiviePartoutTiroirEtProfil) {
  std::string apres;
  {
    auto s = lancer_station();
    ouvrir_accueil(s);
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "accueil.png");

    // Without a receipt printer the drawer says why, with the station's own sentence.
    s.cliquer(bouton_contenant("Ouvrir le tiroir"));
    ASSERT_TRUE(s.attendre_texte("Tiroir non ouvert")) << s.texte();
    EXPECT_TRUE(s.attendre_texte("Le tiroir se règle dans la fenêtre Imprimante.")) << s.texte();

    // With one, exactly the pulse, as its own job.
    auto reglages = invoquer(s, "impression_reglages_lire");
    ASSERT_TRUE(reglages.contains("valeur")) << reglages.dump();
    reglages["valeur"]["imprimante"] = "Ticket-80";
    ASSERT_TRUE(invoquer(s, "impression_reglages_enregistrer", {{"reglages", reglages["valeur"]}}).contains("valeur"));
    s.cliquer(bouton_contenant("Ouvrir le tiroir"));
    ASSERT_TRUE(s.attendre_texte("Tiroir ouvert")) << s.texte();
    ASSERT_TRUE(attendre([&] { return cups_->recus("Ticket-80").size() == 1; }, 20s));
    EXPECT_EQ(cups_->recus("Ticket-80")[0].octets, std::string("\x1b\x70\x00\x19\xfa", 5));

    // Hide "Quillmark web", make the clock larger (the drawer's notices closed: they lie over the last tiles).
    s.executer("document.querySelectorAll('.avis-fermer').forEach((b) => b.click())");
    s.cliquer(bouton("Personnaliser"));
    // Each choice waits for the controls of its own tile: a touch while the editor lays out may go unheard.
    const auto choisir = [&](const std::string& tuile, const std::string& libelle) {
      const std::string groupe = "//*[contains(@class,'choix-tuile')][@aria-label=\"" + libelle + "\"]";
      return attendre([&] {
        if (s.executer("return !!document.evaluate(arguments[0], document, null, 9, null).singleNodeValue", poste::Json::array({groupe})) == true) return true;
        try {
          s.cliquer("//*[contains(@class,'tuile-id-" + tuile + "')]", 1s);
        } catch (const std::exception&) {
        }
        return false;
      }) ? groupe : std::string{};
    };
    const auto web = choisir("web", "Quillmark web");
    ASSERT_FALSE(web.empty()) << s.texte();
    s.cliquer(web + "//button[normalize-space()='Masquer la tuile']");
    const auto horloge = choisir("horloge", "Horloge");
    ASSERT_FALSE(horloge.empty()) << s.texte();
    s.cliquer(horloge + "//button[normalize-space()='Taille 2x2']");
    s.cliquer(bouton("Terminer"));
    apres = disposition(s);
    EXPECT_EQ(apres.find("tuile-id-web"), std::string::npos) << apres;
    EXPECT_NE(apres.find("tuile-2x2 tuile-id-horloge"), std::string::npos) << apres;

    // A window opens as a tab and stays mounted under the home.
    s.cliquer(bouton_contenant("Réglages du poste"));
    ASSERT_TRUE(s.attendre_texte("1 fenêtre ouverte · leur état est conservé")) << s.texte();
    s.cliquer(bouton("Accueil"));
    EXPECT_EQ(s.executer("return document.querySelectorAll('section.fenetre').length"), 1);

    // The profile panel, from the cashier's name.
    s.cliquer("//button[contains(@class,'barre-caissier')]");
    ASSERT_TRUE(s.attendre_texte("Ces informations apparaissent sur votre compte, ici et sur Quillmark web.")) << s.texte();
    if (const char* dossier = std::getenv("CAPTURES_POSTE")) s.capturer(std::filesystem::path(dossier) / "profil.png");
    // The layout is saved a moment after the last change: closed once the service holds it.
    const auto enregistree = [&] {
      for (const auto& l : service_->admin("GET", "/lignes?table=poste_accueil_dispositions")) {
        const auto& d = l["disposition"];
        if (d.is_object() && d.value("tailles", poste::Json::object()).value("horloge", "") == "2x2" &&
            d.value("masquees", poste::Json::array()).dump().find("\"web\"") != std::string::npos) {
          return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(attendre(enregistree, 15s)) << service_->admin("GET", "/lignes?table=poste_accueil_dispositions").dump();
    s.fermer();
  }
  {
    // The same station started again: the same home.
    auto s = lancer_station();
    ASSERT_TRUE(s.attendre_texte("Personnaliser", 30s)) << s.texte();
    EXPECT_TRUE(attendre([&] { return disposition(s) == apres; })) << disposition(s);
    s.fermer();
  }
  {
    // Another station (another data folder), the same user: the layout lives on the service.
    DossierTemporaire autre;
    PiloteWebDriver pilote(autre.chemin());
    EXPECT_TRUE(attendre([&] { return !processus_en_cours(station()); }, 15s));
    auto s = pilote.ouvrir_session(station(), {});
    ouvrir_accueil(s);
    EXPECT_TRUE(attendre([&] { return disposition(s) == apres; })) << disposition(s);
  }
}

}  // namespace
