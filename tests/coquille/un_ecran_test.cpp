// The real station on one monitor (Xvfb + openbox + a session bus, see sous-x.sh): the opening
// window and its guard, the bridge's refusals, the second-launch hand-over, the customer display as
// a framed window, and the end of the till window.
#include <gtest/gtest.h>

#include "support/station_essai.hpp"
#include "support/webdriver.hpp"

namespace {

using namespace essai;
// Given as a launch argument, this link makes the station log "essai : terminé" without waiting
// for the guard.
constexpr const char* TERMINER = "quillmark://essai/terminer";
// Must match the log text exactly. One test requires this sentence and the other its absence, so
// the first also proves that the second is looking for the right words.
constexpr const char* GARDE = "poste montré par la garde : aucun signal de l'interface en 20s";

// The map is copied because operator[] needs a mutable one, and contains runs first because
// operator[] would add a missing label. Hidden and absent both give false, so tests for a closed
// window check contains as well.
bool visible(const std::string& libelle) {
  auto f = fenetres_x();
  return f.contains(libelle) && f[libelle].visible;
}

// Launched without the finishing link, so nothing but the guard can reveal the till here.
TEST(Ouverture, SansSignalLaGardeMontreLePosteApres20s) {
  StationEssai station;
  ASSERT_TRUE(station.attendre_journal("essai : poste chargé Page d'essai « index » — é à ü")) << station.journal();
  // Loading: the opening window is shown, the till is hidden.
  EXPECT_TRUE(attendre([] { return visible("demarrage"); })) << station.journal();
  EXPECT_FALSE(visible("main"));

  // The opening window may only use events: a command and the log line are refused by the shell.
  ASSERT_TRUE(station.attendre_journal("\"fenetre\":\"demarrage\"")) << station.journal();
  // Searched right away, without waiting: the line awaited just above already carries the report
  // from the opening window.
  EXPECT_NE(station.journal().find("\"commande\":\"command base_etat not allowed on window `demarrage`\""),
            std::string::npos)
      << station.journal();
  EXPECT_NE(station.journal().find("\"journal\":\"journal not allowed on window `demarrage`\""), std::string::npos);
  EXPECT_EQ(station.journal().find("ne doit pas paraître"), std::string::npos);

  // The default wait of 15s could run out before a guard that acts after 20s; 30s leaves room for
  // a slow start.
  ASSERT_TRUE(station.attendre_journal(GARDE, 30s)) << station.journal();
  const auto apres = std::chrono::steady_clock::now() - station.lancement();
  EXPECT_GE(apres, 20s);
  EXPECT_TRUE(station.attendre_journal("poste prêt, écran d'ouverture refermé"));
  EXPECT_TRUE(attendre([] { return visible("main") && !fenetres_x().contains("demarrage"); })) << station.journal();
}

TEST(Ouverture, DemarrageTermineMontreLePosteEtLaGardeNeFaitRien) {
  StationEssai station({TERMINER});
  ASSERT_TRUE(station.attendre_journal("essai : terminé")) << station.journal();
  EXPECT_TRUE(attendre([] { return visible("main") && !fenetres_x().contains("demarrage"); })) << station.journal();
  // Must be checked before the sleep below, which runs past the guard's delay on purpose.
  EXPECT_LT(std::chrono::steady_clock::now() - station.lancement(), 20s);
  // Two seconds beyond the guard's 20s, counted from the launch and not from now, so that silence
  // in the log shows the guard stayed idle.
  const auto fin_garde = station.lancement() + 22s;
  std::this_thread::sleep_until(fin_garde);
  const auto journal = station.journal();
  EXPECT_EQ(journal.find(GARDE), std::string::npos) << journal;
  std::size_t n = 0;
  // Counts the occurrences by restarting one byte after each match; exactly one means the opening
  // window was closed a single time, by the signal and not again by the guard.
  for (auto i = journal.find("poste prêt"); i != std::string::npos; i = journal.find("poste prêt", i + 1)) ++n;
  EXPECT_EQ(n, 1u) << journal;
}

TEST(SecondLancement, RendLaMainEtTransmetSonLien) {
  StationEssai station({TERMINER});
  ASSERT_TRUE(station.attendre_journal("essai : terminé")) << station.journal();
  // relancer uses the same folders, which is how the second process finds the first. It must exit
  // with 0 after handing over its link, and its own output must show no station start.
  const auto seconde = station.relancer({"quillmark://essai/version"});
  EXPECT_EQ(seconde.code, 0) << seconde.sortie;
  EXPECT_EQ(seconde.sortie.find("démarrage du poste"), std::string::npos) << seconde.sortie;
  EXPECT_TRUE(station.attendre_journal("essai : lien quillmark://essai/version")) << station.journal();
  EXPECT_TRUE(station.attendre_journal("essai : version 0.1.15")) << station.journal();
  // No exit status within 100ms means the process is still running.
  EXPECT_FALSE(station.attendre_fin(100ms)) << "the first station must keep running";
}

TEST(Afficheur, UnSeulEcranFenetreEncadreeAOrigine40EtFermeture) {
  StationEssai station({TERMINER});
  ASSERT_TRUE(station.attendre_journal("essai : terminé")) << station.journal();
  ASSERT_EQ(station.relancer({"quillmark://essai/afficheur"}).code, 0);
  ASSERT_TRUE(station.attendre_journal("essai : afficheur ouvert")) << station.journal();
  EXPECT_TRUE(station.attendre_journal("écran client ouvert sur screen (fenêtre)")) << station.journal();
  ASSERT_TRUE(attendre([] { return visible("afficheur"); })) << station.journal();
  FenetreX a;
  // The window manager frames the window in its own time, longer on a loaded machine.
  attendre([&] {
    a = fenetres_x()["afficheur"];
    return a.cadre && a.x == 40 && a.y == 40;
  }, 30s);
  EXPECT_TRUE(a.cadre);
  EXPECT_FALSE(a.plein_ecran);
  EXPECT_EQ(a.x, 40);
  EXPECT_EQ(a.y, 40);

  // The display window may only use events.
  ASSERT_TRUE(station.attendre_journal("\"fenetre\":\"afficheur\"")) << station.journal();
  EXPECT_NE(station.journal().find("\"commande\":\"command base_etat not allowed on window `afficheur`\""),
            std::string::npos);

  // afficheur_fermer: the till hears "afficheur-ferme".
  ASSERT_EQ(station.relancer({"quillmark://essai/fermer-afficheur"}).code, 0);
  EXPECT_TRUE(station.attendre_journal("essai : événement afficheur-ferme")) << station.journal();
  EXPECT_TRUE(station.attendre_journal("écran client fermé"));
  ASSERT_EQ(station.relancer({"quillmark://essai/ouvert"}).code, 0);
  EXPECT_TRUE(station.attendre_journal("essai : ouvert false")) << station.journal();

  // Closing the till closes the display and ends the station.
  ASSERT_EQ(station.relancer({"quillmark://essai/afficheur"}).code, 0);
  ASSERT_TRUE(attendre([] { return visible("afficheur"); })) << station.journal();
  ASSERT_EQ(station.relancer({"quillmark://essai/fermer"}).code, 0);
  const auto fin = station.attendre_fin(10s);
  ASSERT_TRUE(fin) << station.journal();
  EXPECT_EQ(*fin, 0);
  const auto journal = station.journal();
  std::size_t fermetures = 0;
  for (auto i = journal.find("écran client fermé"); i != std::string::npos; i = journal.find("écran client fermé", i + 1)) {
    ++fermetures;
  }
  EXPECT_EQ(fermetures, 2u) << journal;
}

TEST(Demarrage, DossierDeDonneesImpossibleArreteLePoste) {
  DossierTemporaire d;
  const std::string racine = d.chemin().string();
  // /dev/null is not a directory, so nothing can be created beneath it, while the other two
  // folders stay usable. sortie_de answers standard output, hence the redirection and the echo
  // that brings the exit status back as text. QUILLMARK_POSTE_ESSAI must be set to the station's
  // executable.
  const auto sortie = sortie_de("HOME=" + racine + " XDG_STATE_HOME=" + racine + " XDG_DATA_HOME=/dev/null/poste \"" +
                                std::getenv("QUILLMARK_POSTE_ESSAI") + "\" 2>&1; echo \"code=$?\"");
  EXPECT_NE(sortie.find("échec du démarrage du poste Quillmark : "), std::string::npos) << sortie;
  EXPECT_NE(sortie.find("code=1"), std::string::npos) << sortie;
  EXPECT_EQ(sortie.find("essai : poste chargé"), std::string::npos) << "no window was left running";
}

TEST(WebDriver, LaSessionPiloteLaVueDuPoste) {
  // The declaration order matters: destruction runs in reverse, so the session closes while the
  // driver still answers, and the driver stops before its folder goes.
  DossierTemporaire dossier;
  PiloteWebDriver pilote(dossier.chemin());
  auto session = pilote.ouvrir_session(std::getenv("QUILLMARK_POSTE_ESSAI"), {});
  EXPECT_EQ(session.executer("return window.__QUILLMARK__.fenetre"), "main");
  const auto etat = session.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "window.__QUILLMARK__.invoke('base_etat').then(fini, (e) => fini({ erreur: String(e) }));");
  EXPECT_EQ(etat.value("durable", false), true) << etat;  // WebDriver keeps no key order
  EXPECT_TRUE(etat.contains("incident") && etat["incident"].is_null()) << etat;
  // The rejection is turned into a value, so the exact refusal can be compared instead of ending
  // in an exception.
  const auto refus = session.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "window.__QUILLMARK__.invoke('commande_inconnue').then(fini, (e) => fini({ erreur: String(e) }));");
  EXPECT_EQ(refus, (poste::Json{{"erreur", "command commande_inconnue not found"}}));

  // Pages come only from the executable: an unknown path is a 404, a file path too.
  for (const char* chemin : {"/absent.js", "/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd"}) {
    // fetch resolves for a 404 too and yields its status; a request that fails outright yields a
    // text instead, which would not equal 404.
    const auto statut = session.executer_async(
        "const fini = arguments[arguments.length - 1];"
        "fetch(arguments[0]).then((r) => fini(r.status), (e) => fini(String(e)));",
        poste::Json::array({chemin}));
    EXPECT_EQ(statut, 404) << chemin;
  }
  // The content security policy is applied: an inline script is refused.
  const auto violation = session.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "document.addEventListener('securitypolicyviolation', (e) => fini(e.effectiveDirective), { once: true });"
      "const s = document.createElement('script'); s.textContent = 'window.essaiInline = 1';"
      "document.head.appendChild(s); setTimeout(() => fini('aucune violation'), 3000);");
  // Engines may report the general directive or the one for script elements.
  EXPECT_TRUE(violation == "script-src" || violation == "script-src-elem") << violation;
  EXPECT_EQ(session.executer("return window.essaiInline === undefined"), true);
}

// The till window never leaves the station's pages: a foreign address, by script or by WebDriver,
// is refused and the page stays with its bridge; a new window is refused too.
TEST(WebDriver, LaFenetreNeQuittePasLesPagesDuPoste) {
  DossierTemporaire dossier;
  PiloteWebDriver pilote(dossier.chemin());
  auto session = pilote.ouvrir_session(std::getenv("QUILLMARK_POSTE_ESSAI"), {});
  const std::string page = session.executer("return location.href");
  ASSERT_TRUE(page.starts_with("poste://app/")) << page;
  // The marker lives on the window object, so a newly loaded document would not have it. Finding
  // it afterwards proves the page was not replaced, even by one with the same address.
  session.executer("window.essaiResteLa = 1; location.href = 'http://127.0.0.1:9/externe.html'; return null");
  // The 1500ms pause gives a navigation time to take effect before the address is read.
  const auto apres = session.executer_async(
      "const fini = arguments[arguments.length - 1];"
      "setTimeout(() => fini({ adresse: location.href, reste: window.essaiResteLa === 1 }), 1500);");
  EXPECT_EQ(apres["adresse"], page);
  EXPECT_EQ(apres["reste"], true);
  // window.open answers null when no window was created.
  EXPECT_EQ(session.executer("return window.open('http://127.0.0.1:9/fenetre.html') === null"), true);
  EXPECT_EQ(session.executer("return location.href"), page);
}

}  // namespace
