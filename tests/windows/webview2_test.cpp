// The WebView2 shell under Wine, with doubles of the SDK's own interfaces in place of the engine
// (no WebView2 runtime runs here): the bridge on a web view, the pages it serves, its navigation
// rules, password memory, and the windows by label.
#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <thread>
#include <mutex>
#include <sstream>

#include <spdlog/spdlog.h>

#include "acces/coffre.hpp"
#include "commandes/message.hpp"
#include "commandes/pont.hpp"
#include "plateforme/webview2/application.hpp"
#include "plateforme/webview2/coquille_webview2.hpp"
#include "plateforme/webview2/options.hpp"
#include "plateforme/webview2/vue.hpp"
#include "plateforme/windows/win32.hpp"
#include "station/journal.hpp"
#include "support/poste_essai.hpp"
#include "webview2/doubles.hpp"

using poste::Json;
using poste::plateforme::win32::etroit;
using poste::plateforme::win32::large;
namespace pont = poste::pont;
namespace w = essai::webview2;
using poste::webview2::Com;

namespace {

// The test's thread stands for the shell's main thread: answers hopped there wait in this queue.
class FilePrincipale {
 public:
  // Executor threads call this through the lambda given to `executeurs`, while the test's thread
  // waits in `executer_une`. The lock is dropped before the notify so the woken thread does not
  // run straight into a held mutex.
  void poster(std::function<void()> tache) {
    {
      std::lock_guard verrou(m_);
      taches_.push_back(std::move(tache));
    }
    cv_.notify_one();
  }
  // Waits for the next task and runs it.
  void executer_une() {
    // Blocks with no time limit: if nothing is ever posted, the test hangs instead of failing.
    std::unique_lock verrou(m_);
    cv_.wait(verrou, [this] { return !taches_.empty(); });
    auto tache = std::move(taches_.front());
    taches_.pop_front();
    // The task runs with the lock released. A task that posts another one would lock `m_` again
    // from the same thread, and a `std::mutex` does not allow that.
    verrou.unlock();
    tache();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> taches_;
};

// A web view of the window `libelle` with the shell's handlers on it, and the services it talks to.
struct VueBranchee {
  // `reglages4` goes straight to the view's double. The dispatcher gets the same queue twice over:
  // through `executeurs`, and through `services.sur_principal` set below.
  explicit VueBranchee(const std::string& libelle, bool reglages4 = true)
      : executeurs([this](poste::Executeurs::Tache t) { principal.poster(std::move(t)); }, 1, 1),
        repartiteur(poste.contexte(), executeurs) {
    vue.Attach(new w::Vue(reglages4));
    env.Attach(new w::Environnement());
    services.repartiteur = &repartiteur;
    services.sur_principal = [this](std::function<void()> t) { principal.poster(std::move(t)); };
    // Links are recorded here instead of being opened, so a test can compare the exact list,
    // including the empty one.
    services.ouvrir_externe = [this](const std::string& url) { ouvertes.push_back(url); };
    auto r = poste::webview2::brancher(vue.Get(), {libelle, env.Get(), &services, [this] { fermee = true; }});
    // EXPECT and not ASSERT: gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    EXPECT_TRUE(r) << r.error();
  }

  // The page at `source` posts `message`; answers what the shell posted back, parsed.
  Json poster(const std::string& message, const std::string& source = "poste://app/index.html") {
    // The count taken before the call is what tells this message's answer from earlier ones. A
    // refusal may be posted inside `Invoke`, and then the loop below does not run at all; a
    // command's answer arrives as a task, so the queue is run until the count moves.
    const auto avant = vue->postes.size();
    auto args = w::nouveau<w::MessageRecu>(large(source), large(message));
    EXPECT_EQ(vue->messages->Invoke(vue.Get(), args.Get()), S_OK);
    while (vue->postes.size() == avant) principal.executer_une();  // a command answers from its thread
    // Two answers at once give a null Json, which fails the callers' `is_object` check. This is
    // how "answered once" is enforced.
    if (vue->postes.size() != avant + 1) return Json();
    return Json::parse(etroit(vue->postes.back()));
  }

  // Plays the engine asking for a resource. The result is null when the handler set no response,
  // so callers check it before reading. The returned pointer holds its own reference and outlives
  // `args`.
  Com<w::Reponse> demander(const std::string& uri) {
    auto args = w::nouveau<w::RessourceDemandee>(large(uri));
    EXPECT_EQ(vue->ressources->Invoke(vue.Get(), args.Get()), S_OK);
    return args->reponse;
  }

  // The order of these members matters: they are destroyed from the bottom up. The view goes
  // before the services it was given a pointer to, and `executeurs` goes before `poste` and before
  // the queue its lambda posts to.
  FilePrincipale principal;
  essai::PosteEssai poste;
  poste::Executeurs executeurs;
  poste::Repartiteur repartiteur;
  pont::Services services;
  Com<w::Vue> vue;
  Com<w::Environnement> env;
  std::vector<std::string> ouvertes;
  bool fermee = false;
};

TEST(VueWebView2, LeScriptDuPontEstInjecteAvecLeCanalDeWebView2) {
  VueBranchee b("main");
  ASSERT_EQ(b.vue->scripts.size(), 1u);
  const auto script = etroit(b.vue->scripts[0]);
  EXPECT_NE(script.find("window.chrome && window.chrome.webview"), std::string::npos);
  EXPECT_NE(script.find(R"(fenetre: "main")"), std::string::npos);
  // WebView2 raises its resource event just for addresses that match a filter, so this single
  // pattern bounds what the page server is asked for.
  EXPECT_EQ(b.vue->filtres, std::vector<std::wstring>{L"poste://app/*"});
}

// Each call is answered once, by its id, with the bridge's answer for that window.
TEST(VueWebView2, ChaqueAppelEstReponduParSonNumero) {
  struct Cas {
    const char* fenetre;
    const char* message;
    const char* source;
    const char* erreur;  // nullptr: an answer {"ok": …}
  };
  // The same command passes on `main` and is refused on `afficheur`, so the label decides. The
  // last row sends from `main` a message that is refused for its source page alone. The ids all
  // differ, so an answer carrying another call's id would show.
  const Cas cas[] = {
      {"main", R"({"id":7,"type":"invoke","commande":"poste_identite","args":{}})", "poste://app/index.html", nullptr},
      {"afficheur", R"({"id":8,"type":"invoke","commande":"poste_identite","args":{}})", "poste://app/afficheur.html",
       "command poste_identite not allowed on window `afficheur`"},
      {"afficheur", R"({"id":9,"type":"version"})", "poste://app/afficheur.html", "version not allowed on window `afficheur`"},
      {"main", R"({"id":10,"type":"nimporte"})", "poste://app/index.html", "unknown bridge message `nimporte`"},
      {"main", R"({"id":11,"type":"version"})", "https://exemple.cm/", "Message refusé : cette page n'est pas une page du poste."},
  };
  for (const auto& c : cas) {
    // The label is fixed when the handlers are attached, so each case needs a view of its own.
    VueBranchee b(c.fenetre);
    const Json r = b.poster(c.message, c.source);
    ASSERT_TRUE(r.is_object()) << c.message;
    EXPECT_EQ(r["id"], Json::parse(c.message)["id"]) << c.message;
    // The answer is JSON inside JSON: `reponse` is a string that holds its own document, hence the
    // second parse.
    const Json reponse = Json::parse(r["reponse"].get<std::string>());
    if (c.erreur) {
      // Compares the whole object, so an `ok` slipped in beside the error would fail too.
      EXPECT_EQ(reponse, (Json{{"erreur", c.erreur}})) << c.message;
    } else {
      EXPECT_TRUE(reponse.contains("ok")) << reponse;
    }
  }
}

TEST(VueWebView2, UneCommandeInconnueEstRepondue) {
  VueBranchee b("main");
  // The command is unknown to the dispatcher and yet must get an answer under its id, or the
  // page's call would stay pending. The error's wording is left open.
  const Json r = b.poster(R"({"id":3,"type":"invoke","commande":"pas_une_commande","args":{}})");
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r["id"], 3);
  EXPECT_TRUE(Json::parse(r["reponse"].get<std::string>()).contains("erreur")) << r;
}

TEST(VueWebView2, UnePageEstServieAvecSaPolitiqueEtUnCheminInconnuRefuse) {
  VueBranchee b("main");
  // The query and the fragment must be dropped before the page is looked up:
  // `/index.html?x=1#haut` serves `index.html`.
  auto page = b.demander("poste://app/index.html?x=1#haut");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->statut, 200);
  EXPECT_NE(page->corps().find("<html"), std::string::npos);
  const auto entetes = etroit(page->entetes);
  EXPECT_NE(entetes.find("Content-Type: text/html; charset=utf-8"), std::string::npos) << entetes;
  EXPECT_NE(entetes.find("Content-Security-Policy: default-src 'self'; script-src 'self'"), std::string::npos) << entetes;
  EXPECT_EQ(entetes.find("ipc:"), std::string::npos) << entetes;
  // Four ways to miss: climbing out with `..`, a drive letter in the path, a page that does not
  // exist, and a host that merely begins with `app`. Each gets a plain 404 and not a null
  // response, which would leave the request to the engine.
  for (const char* absente : {"poste://app/../../windows/win.ini", "poste://app/C:/windows/win.ini", "poste://app/absente.js",
                              "poste://application/index.html"}) {
    auto refus = b.demander(absente);
    ASSERT_TRUE(refus) << absente;
    EXPECT_EQ(refus->statut, 404) << absente;
    EXPECT_EQ(refus->corps(), "404") << absente;
    EXPECT_EQ(etroit(refus->entetes).find("Content-Security-Policy"), std::string::npos) << absente;
  }
}

TEST(VueWebView2, UneNavigationEtrangereEstAnnuleeEtUnLienSortantVaALOuvreur) {
  struct Cas {
    const wchar_t* uri;
    bool utilisateur;
    bool annulee;
    const char* ouverte;
  };
  // Read the rows as a table of two decisions. Whatever is not a page of the shell is cancelled;
  // it goes to the opener just when the user asked for it and the scheme is acceptable, so the
  // `file:` link is dropped even on a click.
  const Cas cas[] = {
      {L"poste://app/index.html", false, false, nullptr},
      {L"https://exemple.cm/", false, true, nullptr},
      {L"https://exemple.cm/", true, true, "https://exemple.cm/"},
      {L"file:///C:/windows/win.ini", true, true, nullptr},
  };
  for (const auto& c : cas) {
    VueBranchee b("main");
    auto args = w::nouveau<w::NavigationDemandee>(c.uri, c.utilisateur);
    // The handler returns S_OK even when it refuses: the refusal travels in the arguments, not in
    // the return code.
    EXPECT_EQ(b.vue->navigation->Invoke(b.vue.Get(), args.Get()), S_OK);
    EXPECT_EQ(args->annulee, c.annulee) << etroit(c.uri);
    EXPECT_EQ(b.ouvertes, c.ouverte ? std::vector<std::string>{c.ouverte} : std::vector<std::string>{}) << etroit(c.uri);
  }
}

TEST(VueWebView2, WindowOpenNOuvreAucuneFenetreEtSortVersLOuvreur) {
  struct Cas {
    const wchar_t* uri;
    const char* ouverte;
  };
  // Unlike a navigation, the double takes no user flag here. Web and mail links reach the opener;
  // the shell's own page and the `file:` address go nowhere.
  const Cas cas[] = {{L"https://exemple.cm/aide", "https://exemple.cm/aide"},
                     {L"mailto:caisse@exemple.cm", "mailto:caisse@exemple.cm"},
                     {L"poste://app/index.html", nullptr},
                     {L"file:///C:/windows/win.ini", nullptr}};
  for (const auto& c : cas) {
    VueBranchee b("main");
    auto args = w::nouveau<w::FenetreDemandee>(c.uri);
    EXPECT_EQ(b.vue->nouvelles_fenetres->Invoke(b.vue.Get(), args.Get()), S_OK);
    // Must hold for the dropped addresses as well: WebView2 opens a popup window of its own when
    // the request is not marked handled.
    EXPECT_TRUE(args->traitee) << etroit(c.uri);
    EXPECT_EQ(b.ouvertes, c.ouverte ? std::vector<std::string>{c.ouverte} : std::vector<std::string>{}) << etroit(c.uri);
  }
}

TEST(VueWebView2, WindowCloseFermeLaFenetre) {
  VueBranchee b("main");
  // The event is raised with null arguments, so the handler must close the window without reading
  // them.
  EXPECT_EQ(b.vue->fermeture->Invoke(b.vue.Get(), nullptr), S_OK);
  EXPECT_TRUE(b.fermee);
}

// The log file's text, once the logger has written it out.
std::string journal_de(const std::filesystem::path& dossier) {
  // spdlog may still hold lines in its buffer; without the flush the file read below could lack
  // the newest ones.
  spdlog::default_logger()->flush();
  std::ifstream f(dossier / "poste.log");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(VueWebView2, LaMemoireDesMotsDePasseEstActiveeOuSonAbsenceJournalisee) {
  essai::DossierTemporaire journaux;
  ASSERT_TRUE(poste::journal::installer_journal(poste::journal::Sortie::Aucune, journaux.chemin()));
  {
    auto vue = w::nouveau<w::Vue>(true);
    poste::webview2::memoire_des_mots_de_passe(vue.Get());
    ASSERT_NE(vue->recents, nullptr);
    EXPECT_EQ(vue->recents->mots_de_passe, TRUE);
    // Both halves write to the same log, so the absence of the warning has to be checked before
    // the second view adds it.
    EXPECT_EQ(journal_de(journaux.chemin()).find("mémoire des mots de passe non activée"), std::string::npos);
  }
  // The view built with `false` cannot have password memory turned on. The call's outcome shows
  // here just through the log, so the warning is what the test looks for.
  auto ancienne = w::nouveau<w::Vue>(false);
  poste::webview2::memoire_des_mots_de_passe(ancienne.Get());
  EXPECT_NE(journal_de(journaux.chemin()).find("[WARN] mémoire des mots de passe non activée : "), std::string::npos)
      << journal_de(journaux.chemin());
}

// The shell's windows, with an engine that makes their web views when the test says so.
struct Fenetres {
  Fenetres() {
    env.Attach(new w::EnvironnementDeFenetres());
    // The hop to the main thread runs its task on the spot, since the test's thread is the one
    // that creates the windows. There is no queue to drain, unlike in `VueBranchee`.
    coquille = std::make_unique<poste::CoquilleWebView2>(poste::CoquilleWebView2::Options{
        env.Get(), &services, [](std::function<void()> t) { t(); },
        [this](const std::string& l) { detruites.push_back(l); }, nullptr});
  }
  // The windows must go here and not in the members' own destruction: `detruites` is declared
  // after `coquille`, so it dies first, and the callback that writes to it would find it gone.
  // Results are dropped because a test opens some of these labels, not all three.
  ~Fenetres() {
    for (const char* l : {poste::FENETRE_POSTE, poste::FENETRE_AFFICHEUR, poste::FENETRE_DEMARRAGE}) (void)coquille->detruire(l);
  }
  // Goes from the label to the window, then to its controller. `at` throws if the engine has not
  // made that controller yet, so call it after `terminer()`.
  w::Controleur& controleur(const char* libelle) { return *env->controleurs.at(coquille->fenetre(libelle)).Get(); }
  std::vector<std::wstring> scripts_executes(const char* libelle) { return controleur(libelle).vue->executes; }

  pont::Services services;
  Com<w::EnvironnementDeFenetres> env;
  std::unique_ptr<poste::CoquilleWebView2> coquille;
  std::vector<std::string> detruites;
};

poste::ReglagesFenetre reglages(const char* libelle, const char* page) {
  poste::ReglagesFenetre r;
  r.libelle = libelle;
  r.page = page;
  r.titre = "Quillmark Poste";
  r.largeur = 800;
  r.hauteur = 600;
  return r;
}

TEST(CoquilleWebView2, LesEvenementsVontALaFenetreDeLeurLibelleMemeAvantSaVue) {
  Fenetres f;
  ASSERT_TRUE(f.coquille->creer(reglages("main", "/index.html")));
  ASSERT_TRUE(f.coquille->creer(reglages("afficheur", "/afficheur.html")));
  EXPECT_FALSE(f.coquille->creer(reglages("main", "/index.html")));  // one window per label
  EXPECT_FALSE(::IsWindowVisible(f.coquille->fenetre("main")));      // built hidden
  // The event has no page to run in yet, so the shell must keep it; the check below finds it run
  // once the view is there.
  ASSERT_TRUE(f.coquille->emettre("afficheur", "ecran://maj", Json{{"n", 1}}));  // before its view exists
  ASSERT_TRUE(f.coquille->emettre("absente", "ecran://maj", Json(nullptr)));    // nobody to tell
  // Lets the engine finish the views asked for by both `creer` calls. Until then there is no
  // controller to look up.
  f.env->terminer();
  ASSERT_TRUE(f.coquille->emettre("main", "deep-link://new-url", Json::array({"quillmark://ticket/42"})));

  const auto afficheur = f.scripts_executes("afficheur");
  // Exactly one script per window proves both that the early event was not lost or repeated and
  // that neither window got the other's event.
  ASSERT_EQ(afficheur.size(), 1u);
  EXPECT_EQ(etroit(afficheur[0]), pont::script_evenement("ecran://maj", Json{{"n", 1}}));
  const auto main = f.scripts_executes("main");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(etroit(main[0]), pont::script_evenement("deep-link://new-url", Json::array({"quillmark://ticket/42"})));
  EXPECT_EQ(f.controleur("main").vue->navigations, std::vector<std::wstring>{L"poste://app/index.html"});
  EXPECT_EQ(f.controleur("afficheur").vue->navigations, std::vector<std::wstring>{L"poste://app/afficheur.html"});
}

TEST(CoquilleWebView2, UneFenetreMontreeCacheePuisDetruiteQuitteLaTable) {
  Fenetres f;
  auto r = reglages("main", "/index.html");
  r.maximisee = true;
  ASSERT_TRUE(f.coquille->creer(r));
  f.env->terminer();
  // Compared with `true` explicitly: the window is still hidden, so this is the state it will be
  // shown in, not what is on the screen.
  EXPECT_EQ(f.coquille->est_maximisee("main"), true);  // hidden, and shown maximized
  ASSERT_TRUE(f.coquille->fond("main", poste::Couleur{9, 9, 11, 255}));
  ASSERT_TRUE(f.controleur("main").fond);
  EXPECT_EQ(f.controleur("main").fond->R, 9);
  EXPECT_EQ(f.controleur("main").fond->A, 255);
  ASSERT_TRUE(f.coquille->montrer("main"));
  EXPECT_TRUE(::IsWindowVisible(f.coquille->fenetre("main")));
  EXPECT_TRUE(f.controleur("main").visible);
  // The address is taken before the destruction because the lookup goes through the label, which
  // `detruire` removes from the shell's table.
  auto* controleur = &f.controleur("main");
  ASSERT_TRUE(f.coquille->detruire("main"));
  EXPECT_TRUE(controleur->ferme);
  EXPECT_FALSE(f.coquille->existe("main"));
  EXPECT_EQ(f.detruites, std::vector<std::string>{"main"});
  EXPECT_FALSE(f.coquille->montrer("main"));
}

// Run by executer.sh on the two-monitor desktop of tests/coquille/sous-x.sh --deux-ecrans.
TEST(CoquilleWebView2, AfficheurPleinEcranSurLeSecondDeDeuxMoniteurs) {
  Fenetres f;
  auto moniteurs = f.coquille->moniteurs();
  ASSERT_TRUE(moniteurs);
  // On a desktop with one monitor the test is skipped, not failed, and `[1]` below would be out of
  // range.
  if (moniteurs->size() < 2) GTEST_SKIP() << "un seul moniteur ici";
  const auto second = (*moniteurs)[1];
  auto r = reglages("afficheur", "/afficheur.html");
  r.decoree = false;
  r.prend_focus = false;
  ASSERT_TRUE(f.coquille->creer(r));
  // `plein_ecran` takes no monitor, so the position set here is what tells it which screen to
  // fill.
  ASSERT_TRUE(f.coquille->positionner("afficheur", second.x, second.y));
  ASSERT_TRUE(f.coquille->montrer("afficheur"));
  ASSERT_TRUE(f.coquille->plein_ecran("afficheur", true));
  RECT rect{};
  ::GetWindowRect(f.coquille->fenetre("afficheur"), &rect);
  // The outer rectangle must match the monitor to the pixel: a border left over, or a work area
  // without the taskbar, would change one of these four values.
  EXPECT_EQ(rect.left, second.x);
  EXPECT_EQ(rect.top, second.y);
  EXPECT_EQ(rect.right - rect.left, static_cast<LONG>(second.largeur));
  EXPECT_EQ(rect.bottom - rect.top, static_cast<LONG>(second.hauteur));
  auto tenu = f.coquille->moniteur_de("afficheur");
  ASSERT_TRUE(tenu);
  EXPECT_TRUE(poste::meme_moniteur(*tenu, second));
}

// An engine that is there: its environment is made at once.
class MoteurPresent final : public poste::webview2::Moteur {
 public:
  explicit MoteurPresent(std::vector<std::string>* evenements = nullptr) : evenements_(evenements) {}
  poste::Resultat<std::wstring> version() override { return std::wstring(L"120.0.2210.91"); }
  // Calls `fin` before returning, where a real engine answers later. The local `env` gives up its
  // reference on return, so the handler has to take one of its own to keep the environment. The
  // event is noted first, which dates the profile's opening against the purge.
  HRESULT creer_environnement(const std::filesystem::path& profil, ICoreWebView2EnvironmentOptions*,
                              ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* fin) override {
    if (evenements_) evenements_->push_back("profil " + etroit(profil.wstring()));
    auto env = w::nouveau<w::EnvironnementDeFenetres>();
    return fin->Invoke(S_OK, env.Get());
  }

 private:
  std::vector<std::string>* evenements_;
};

// The shell's run up to its first windows, then its loop left at once.
void demarrer_puis_quitter(const std::optional<std::filesystem::path>& local,
                           std::function<void(const std::filesystem::path&)> purger, std::vector<std::string>* evenements) {
  // A thread of its own, because `PostQuitMessage` and the loop work on the calling thread's
  // queue: a quit message left over dies with the thread and cannot end a later test's loop. The
  // join keeps the captured references valid.
  std::thread([&] {
    poste::CrochetsStation c;
    c.preparer = [&] { return poste::Resultat<std::optional<std::filesystem::path>>(local); };
    c.purger_ancien_stockage = purger;
    c.ouvrir = [](poste::Coquille&, pont::Services&) -> poste::Resultat<void> {
      ::PostQuitMessage(0);
      return {};
    };
    c.fenetre_detruite = [](const std::string&) {};
    poste::webview2::executer(std::move(c), std::make_unique<MoteurPresent>(evenements));
  }).join();
}

// The engine keeps its profile EBWebView in the local folder the shell gives it: the old page
// storage there is handed to the station's one-time purge before the engine opens the profile.
TEST(ProfilWebView2, LAncienStockageEstPurgeUneSeuleFoisAvantQueLeMoteurOuvreLeProfil) {
  essai::DossierTemporaire d;
  const auto local = d.chemin() / "local";
  const auto coffre = d.chemin() / "coffre";
  const auto stockage = local / "EBWebView" / "Default" / "Local Storage";
  EXPECT_EQ(poste::webview2::ancien_stockage_des_pages(local), stockage);
  std::filesystem::create_directories(stockage / "leveldb");
  std::ofstream(stockage / "leveldb" / "000003.log") << "ancienne session";
  std::filesystem::create_directories(coffre);
  ASSERT_TRUE(poste::ecrire_coffre(coffre, poste::PREFIXE_CLE_COFFRE, "session"));
  std::vector<std::string> evenements;
  // Writes to the same list as the engine, so the order of the entries is the order of the steps.
  const auto purger = [&](const std::filesystem::path& s) {
    evenements.push_back(poste::purger_ancien_stockage(coffre, s) ? "purgé" : "laissé");
  };

  demarrer_puis_quitter(local, purger, &evenements);
  const std::string profil = "profil " + etroit(local.wstring());
  // The purge must come first: once the engine has opened its profile, it may hold these files
  // open.
  EXPECT_EQ(evenements, (std::vector<std::string>{"purgé", profil}));
  EXPECT_FALSE(std::filesystem::exists(stockage));
  // Just the page storage goes; the rest of the profile around it stays.
  EXPECT_TRUE(std::filesystem::exists(local / "EBWebView" / "Default"));

  std::filesystem::create_directories(stockage);  // made again by the engine afterwards: left alone
  evenements.clear();
  // The purge gets the same two folders as the first time and the storage exists again, so the
  // refusal must come from what the first run left behind.
  demarrer_puis_quitter(local, purger, &evenements);
  EXPECT_EQ(evenements, (std::vector<std::string>{"laissé", profil}));
  EXPECT_TRUE(std::filesystem::exists(stockage));
  EXPECT_EQ(*poste::lire_coffre(coffre, poste::PREFIXE_CLE_COFFRE), std::optional<std::string>("session"));

  evenements.clear();
  demarrer_puis_quitter(std::nullopt, purger, &evenements);  // no local folder: nothing to purge
  // The purge was not called, and the engine got an empty profile path, hence nothing after the
  // space.
  EXPECT_EQ(evenements, std::vector<std::string>{"profil "});
}

std::filesystem::path programme_du_poste() {
  wchar_t chemin[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, chemin, MAX_PATH);
  // Two steps up from the test's own file: from `C:\b\tests\t.exe` this gives
  // `C:\b\quillmark-poste.exe`.
  return std::filesystem::path(std::wstring(chemin, n)).parent_path().parent_path() / L"quillmark-poste.exe";
}

// Runs a program to its end; answers its exit code.
DWORD executer(const std::filesystem::path& programme, const std::wstring& argument) {
  // `CreateProcessW` may write into the command line, so it needs a buffer that can change. The
  // quotes keep a path with spaces in one piece.
  std::wstring ligne = L"\"" + programme.wstring() + L"\" " + argument;
  STARTUPINFOW demarrage{};
  demarrage.cb = sizeof demarrage;
  PROCESS_INFORMATION p{};
  if (!::CreateProcessW(programme.c_str(), ligne.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &demarrage, &p)) {
    // The error code stands in for the exit code. Callers expect 0, so a program that could not
    // start fails them and shows why.
    return ::GetLastError();
  }
  ::WaitForSingleObject(p.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(p.hProcess, &code);
  ::CloseHandle(p.hThread);
  ::CloseHandle(p.hProcess);
  return code;
}

TEST(InstanceWebView2, UnSecondLancementTransmetSonLienAuPosteLanceEtSArrete) {
  std::promise<DWORD> fil_pret;
  std::promise<std::vector<std::string>> recus;
  std::thread station([&] {
    poste::CrochetsStation c;
    c.preparer = [] { return poste::Resultat<std::optional<std::filesystem::path>>(std::nullopt); };
    c.ouvrir = [&](poste::Coquille&, pont::Services&) -> poste::Resultat<void> {
      fil_pret.set_value(::GetCurrentThreadId());
      return {};
    };
    // A promise takes one value: a second delivery would throw here instead of passing unseen.
    c.seconde_instance = [&](const std::vector<std::string>& liens) { recus.set_value(liens); };
    c.fenetre_detruite = [](const std::string&) {};
    poste::webview2::executer(std::move(c), std::make_unique<MoteurPresent>());
  });
  const DWORD fil = fil_pret.get_future().get();  // the first station is running its loop
  EXPECT_EQ(executer(programme_du_poste(), L"quillmark://ticket/42 --autre"), 0u);
  auto liens = recus.get_future();
  // Waits until the first station has the links before it is told to quit. `--autre` must have
  // been left out: what is passed on is the link alone.
  EXPECT_EQ(liens.get(), std::vector<std::string>{"quillmark://ticket/42"});
  ::PostThreadMessageW(fil, WM_QUIT, 0, 0);
  station.join();
}

// The restart after an update: the installer has moved the running program's file aside and put
// the new one in its place; the shell starts the file now at the program's path. The test runs
// itself as that program from a copy: the first run moves its file aside, puts a copy in its place
// and restarts; the run restarted says which file it is.
TEST(RelanceWebView2, ApresUneMiseAJourLeProgrammeMisEnPlaceEstRelance) {
  // The variable marks a run started by the test, and child processes inherit it. With it unset
  // this is the outer test; with it set, the presence of the `.ancien` file tells the restarted
  // run from the first.
  constexpr const wchar_t* VARIABLE = L"QUILLMARK_ESSAI_RELANCE";
  constexpr const wchar_t* SIGNAL = L"Local\\quillmark-essai-relance";
  wchar_t brut[MAX_PATH];
  const std::filesystem::path moi(std::wstring(brut, ::GetModuleFileNameW(nullptr, brut, MAX_PATH)));
  // Appended to the whole name, so `poste.exe` becomes `poste.exe.ancien`.
  const auto mis_de_cote = std::filesystem::path(moi.native() + L".ancien");
  if (wchar_t dossier[MAX_PATH]; ::GetEnvironmentVariableW(VARIABLE, dossier, MAX_PATH) > 0) {
    if (std::filesystem::exists(mis_de_cote)) {  // the restarted run
      // The stream is a temporary, so the file is closed at the end of this statement, before the
      // event is set. The waiting test therefore reads a complete line.
      std::ofstream(std::filesystem::path(dossier) / L"relance.txt") << ::GetCurrentProcessId() << ' ' << etroit(moi.wstring());
      HANDLE signal = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, SIGNAL);
      ASSERT_TRUE(signal);
      ::SetEvent(signal);
      ::CloseHandle(signal);
      return;
    }
    // Windows lets a running program's file be renamed but not overwritten, which is why it is
    // moved before the copy takes its place.
    ASSERT_TRUE(::MoveFileW(moi.c_str(), mis_de_cote.c_str())) << ::GetLastError();  // as the installer does
    std::filesystem::copy_file(mis_de_cote, moi);
    poste::CrochetsStation c;
    c.preparer = [] { return poste::Resultat<std::optional<std::filesystem::path>>(std::nullopt); };
    c.ouvrir = [](poste::Coquille&, pont::Services& services) -> poste::Resultat<void> {
      services.redemarrer();  // what the page asks once the update is installed
      return {};
    };
    c.fenetre_detruite = [](const std::string&) {};
    EXPECT_EQ(poste::webview2::executer(std::move(c), std::make_unique<MoteurPresent>()), 0);
    return;
  }
  essai::DossierTemporaire d;
  const auto programme = d.chemin() / L"poste.exe";
  std::filesystem::copy_file(moi, programme);
  // Created before the program starts, or the restarted run would find no event to open. It is
  // manual-reset, so a signal sent before the wait below is not lost.
  HANDLE signal = ::CreateEventW(nullptr, TRUE, FALSE, SIGNAL);
  ASSERT_TRUE(signal);
  ::SetEnvironmentVariableW(VARIABLE, d.chemin().c_str());
  // This waits for the first run alone. The restarted one is a separate process, so the event is
  // what announces it.
  EXPECT_EQ(executer(programme, L"--gtest_filter=RelanceWebView2.*"), 0u);
  ::SetEnvironmentVariableW(VARIABLE, nullptr);
  EXPECT_EQ(::WaitForSingleObject(signal, 60000), WAIT_OBJECT_0) << "aucun poste relancé";
  ::CloseHandle(signal);
  std::ifstream f(d.chemin() / L"relance.txt");
  DWORD pid = 0;
  // The line reads like `1234 C:\dir\poste.exe`: the number stops at the space, `get` eats that
  // space, and the rest is taken whole so that a path with spaces survives.
  f >> pid;
  f.get();
  std::string relance((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(relance, etroit(programme.wstring()));
  // A null handle means that the process is already gone, or that no id could be read and `pid` is
  // still 0; there is nothing to wait for.
  if (HANDLE p = ::OpenProcess(SYNCHRONIZE, FALSE, pid)) {  // its folder goes once it has ended
    ::WaitForSingleObject(p, 60000);
    ::CloseHandle(p);
  }
}

}  // namespace
