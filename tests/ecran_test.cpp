// The opening window, its guard and the customer display over a fake shell: which window
// operations run, in which order, and what the commands answer.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "plateforme/coquille.hpp"
#include "station/afficheur.hpp"
#include "station/demarrage.hpp"
#include "support/poste_essai.hpp"

namespace {

using namespace poste;
using namespace std::chrono_literals;

// Windows by label with their state, and every operation as a line of text.
class CoquilleFactice final : public Coquille {
 public:
  // The defaults describe a hidden, decorated window at the origin. creer replaces the whole
  // state, so a window created again under the same label starts back at 0,0.
  struct Etat {
    bool visible = false, maximisee = false, plein_ecran = false, decoree = true;
    int x = 0, y = 0;
  };
  std::vector<Moniteur> liste;
  // Empty means the shell can't tell which monitor it is; afficheur_ouvrir has to cope with that
  // for du_poste.
  std::optional<Moniteur> principal, du_poste;
  // std::less<> lets find and contains take a string_view without building a string; at and erase
  // are given a std::string.
  std::map<std::string, Etat, std::less<>> fenetres;
  // Filled by noter. Position, full screen and decorations change the state without a line here,
  // so the order checks don't depend on them.
  std::vector<std::string> operations;
  std::vector<std::pair<std::string, std::string>> evenements;
  std::string echec_montrer;  // label whose show fails
  // Guards fenetres, operations and evenements, because the guard of the opening window acts while
  // the test thread polls. It is not recursive: code holding it must not call noter, avec or
  // existe.
  std::mutex verrou;

  void noter(std::string op) {
    std::lock_guard g(verrou);
    operations.push_back(std::move(op));
  }
  // Runs f on the window's state with the lock held. An unknown label gives a failure and f is not
  // called; f itself must not call back into the shell.
  Resultat<void> avec(std::string_view l, auto f) {
    std::lock_guard g(verrou);
    auto it = fenetres.find(l);
    if (it == fenetres.end()) return echec("absente");
    f(it->second);
    return {};
  }
  bool existe(std::string_view l) override {
    std::lock_guard g(verrou);
    return fenetres.contains(l);
  }
  Resultat<void> creer(const ReglagesFenetre& r) override {
    noter("creer " + r.libelle);
    std::lock_guard g(verrou);
    fenetres[r.libelle] = Etat{false, r.maximisee, false, r.decoree};
    return {};
  }
  Resultat<void> montrer(std::string_view l) override {
    // Noted before the refusal, so a show that fails still leaves its line in operations.
    noter("montrer " + std::string(l));
    if (l == echec_montrer) return echec("refus");
    return avec(l, [](Etat& e) { e.visible = true; });
  }
  Resultat<void> focaliser(std::string_view l) override {
    noter("focaliser " + std::string(l));
    return {};
  }
  Resultat<void> restaurer(std::string_view) override { return {}; }
  Resultat<bool> est_maximisee(std::string_view l) override {
    std::lock_guard g(verrou);
    return fenetres.at(std::string(l)).maximisee;
  }
  Resultat<void> maximiser(std::string_view l) override {
    noter("maximiser " + std::string(l));
    return avec(l, [](Etat& e) { e.maximisee = true; });
  }
  Resultat<void> plein_ecran(std::string_view l, bool a) override {
    return avec(l, [a](Etat& e) { e.plein_ecran = a; });
  }
  Resultat<void> positionner(std::string_view l, int x, int y) override {
    return avec(l, [x, y](Etat& e) { e.x = x, e.y = y; });
  }
  Resultat<void> decorations(std::string_view l, bool a) override {
    return avec(l, [a](Etat& e) { e.decoree = a; });
  }
  // The lock lives in an inner block and is released before the notification, since
  // afficheur_fenetre_detruite receives this shell and may call methods that lock again. An
  // unknown label returns early and notifies nobody.
  Resultat<void> detruire(std::string_view l) override {
    noter("detruire " + std::string(l));
    {
      std::lock_guard g(verrou);
      if (!fenetres.erase(std::string(l))) return echec("absente");
    }
    afficheur_fenetre_detruite(*this, l);
    return {};
  }
  // Fails on purpose, so the opening window must pick a background without knowing the theme; the
  // startup test expects white.
  Resultat<bool> theme_sombre(std::string_view) override { return echec("thème illisible"); }
  Resultat<void> fond(std::string_view l, Couleur c) override {
    noter(fmt::format("fond {} {},{},{}", l, c.rouge, c.vert, c.bleu));
    return {};
  }
  Resultat<void> emettre(std::string_view l, std::string_view ev, const Json&) override {
    std::lock_guard g(verrou);
    evenements.emplace_back(l, ev);
    return {};
  }
  Resultat<std::vector<Moniteur>> moniteurs() override { return liste; }
  std::optional<Moniteur> moniteur_principal() override { return principal; }
  std::optional<Moniteur> moniteur_de(std::string_view l) override {
    // The till window is the one label with a monitor, and it has one just as long as it exists.
    return l == FENETRE_POSTE && existe(l) ? du_poste : std::nullopt;
  }
};

template <class C>
bool essai_attendre(C condition) {
  for (int i = 0; i < 100 && !condition(); ++i) std::this_thread::sleep_for(20ms);  // poll: until the condition holds
  // Evaluated again after the loop, so a condition met during the hundredth wait still counts. The
  // wait is about 2 s at most (100 times 20 ms).
  return condition();
}

const Moniteur GAUCHE{"HDMI-1", 0, 0, 1920, 1080};
const Moniteur DROITE{"HDMI-2", 1920, 0, 1024, 768};
// Without a name, a monitor is identified by its place in the list, counted from 1: second in the
// list, it is "ecran-2".
const Moniteur SANS_NOM{std::nullopt, 1920, 0, 800, 600};

// ouverture is built on coquille, so it is declared after it and destroyed before it. The context
// gets plain pointers to both.
struct Poste {
  essai::PosteEssai poste;
  CoquilleFactice coquille;
  EcranOuverture ouverture{coquille};
  Poste() {
    poste.contexte().coquille = &coquille;
    poste.contexte().ouverture = &ouverture;
    // The till window exists from the start, hidden and maximised. Writing it straight into the
    // map keeps operations empty.
    coquille.fenetres[FENETRE_POSTE] = {false, true, false, true};
  }
  // The key is sent even when its value is null, which asks for the automatic choice; leaving the
  // key out is a different case, refused in the Refus test.
  Reponse ouvrir(Json ecran) { return poste.appeler("afficheur_ouvrir", {{"ecran", ecran}}); }
};

TEST(Afficheur, ChoixDuMoniteurEtMode) {
  struct Cas {
    const char* nom;
    std::vector<Moniteur> liste;
    std::optional<Moniteur> du_poste;
    Json ecran;
    int x, y;
    bool plein_ecran;
  };
  // The expected position is the monitor's origin plus 40 on both axes, so 1920 gives 1960. The
  // display is full screen except on the till's own monitor, where it stays a framed window that
  // can be moved aside.
  const Cas cas[] = {
      {"un écran : fenêtre encadrée à +40", {GAUCHE}, GAUCHE, nullptr, 40, 40, false},
      {"deux écrans, le poste à gauche", {GAUCHE, DROITE}, GAUCHE, nullptr, 1960, 40, true},
      {"deux écrans, le poste à droite, ordre inverse", {GAUCHE, DROITE}, DROITE, nullptr, 40, 40, true},
      {"l'écran du poste nommé : fenêtre", {GAUCHE, DROITE}, GAUCHE, "HDMI-1", 40, 40, false},
      {"moniteur du poste inconnu : le premier, plein écran", {GAUCHE, DROITE}, std::nullopt, nullptr, 40, 40, true},
      {"écran sans nom nommé par sa position", {GAUCHE, SANS_NOM}, GAUCHE, "ecran-2", 1960, 40, true},
  };
  for (const auto& c : cas) {
    Poste p;
    p.coquille.liste = c.liste;
    p.coquille.du_poste = c.du_poste;
    ASSERT_TRUE(p.ouvrir(c.ecran)) << c.nom;
    const auto& a = p.coquille.fenetres.at(FENETRE_AFFICHEUR);
    EXPECT_EQ(a.x, c.x) << c.nom;
    EXPECT_EQ(a.y, c.y) << c.nom;
    EXPECT_EQ(a.plein_ecran, c.plein_ecran) << c.nom;
    EXPECT_EQ(a.decoree, !c.plein_ecran) << c.nom;
    EXPECT_TRUE(a.visible) << c.nom;
    // Focus goes back to the till window last, after the display has been shown.
    EXPECT_EQ(p.coquille.operations.back(), "focaliser main") << c.nom;
  }
}

TEST(Afficheur, Refus) {
  Poste p;
  EXPECT_EQ(p.ouvrir(nullptr).error(), MSG_AUCUN_ECRAN);
  p.coquille.liste = {GAUCHE, SANS_NOM};
  EXPECT_EQ(p.ouvrir("HDMI-9").error(), MSG_ECRAN_DEBRANCHE);
  EXPECT_EQ(p.ouvrir("ecran-1").error(), MSG_ECRAN_DEBRANCHE) << "the first monitor has a name";
  // Both the empty list and the unknown identifiers are refused before any window is created.
  EXPECT_FALSE(p.coquille.existe(FENETRE_AFFICHEUR));
  EXPECT_FALSE(p.poste.appeler("afficheur_ouvrir", Json::object())) << "the key is required";
}

TEST(Afficheur, RouvrirDeplaceLaMemeFenetre) {
  Poste p;
  p.coquille.liste = {GAUCHE, DROITE};
  p.coquille.du_poste = GAUCHE;
  // The first opening is full screen on the right monitor; the second must bring the same window
  // to the till's monitor and undo the full screen.
  ASSERT_TRUE(p.ouvrir("HDMI-2"));
  ASSERT_TRUE(p.ouvrir("HDMI-1"));
  EXPECT_EQ(std::ranges::count(p.coquille.operations, std::string("creer afficheur")), 1);
  EXPECT_EQ(p.coquille.fenetres.at(FENETRE_AFFICHEUR).x, 40);
  EXPECT_FALSE(p.coquille.fenetres.at(FENETRE_AFFICHEUR).plein_ecran);
}

TEST(Afficheur, ListeFermetureEtFinDeFenetre) {
  Poste p;
  p.coquille.liste = {GAUCHE, SANS_NOM};
  p.coquille.principal = GAUCHE;
  p.coquille.du_poste = SANS_NOM;
  EXPECT_EQ(*p.poste.appeler("ecrans_lister"),
            Json::parse(R"([{"id":"HDMI-1","largeur":1920,"hauteur":1080,"principal":true,"celuiDuPoste":false},
                            {"id":"ecran-2","largeur":800,"hauteur":600,"principal":false,"celuiDuPoste":true}])"));

  EXPECT_EQ(*p.poste.appeler("afficheur_fermer"), nullptr) << "nothing open";
  EXPECT_EQ(*p.poste.appeler("afficheur_ouvert"), false);
  ASSERT_TRUE(p.ouvrir(nullptr));
  EXPECT_EQ(*p.poste.appeler("afficheur_ouvert"), true);
  EXPECT_EQ(*p.poste.appeler("afficheur_fermer"), nullptr);
  EXPECT_EQ(*p.poste.appeler("afficheur_ouvert"), false);
  // One event for two closings: the first found no display and sent nothing.
  ASSERT_EQ(p.coquille.evenements.size(), 1u);
  EXPECT_EQ(p.coquille.evenements[0], (std::pair<std::string, std::string>("main", "afficheur-ferme")));

  // The till window ends: the display goes with it, and the till is told (nobody listens then).
  ASSERT_TRUE(p.ouvrir(nullptr));
  // Erased directly rather than through detruire, so the call below is the single notice of the
  // till window's end and must itself remove the display.
  p.coquille.fenetres.erase(FENETRE_POSTE);
  afficheur_fenetre_detruite(p.coquille, FENETRE_POSTE);
  EXPECT_FALSE(p.coquille.existe(FENETRE_AFFICHEUR));
  EXPECT_EQ(p.coquille.evenements.size(), 2u);
}

TEST(Ouverture, DemarrageTermineUneSeuleFois) {
  Poste p;
  p.coquille.fenetres[FENETRE_POSTE].maximisee = false;  // the cashier restored it meanwhile
  // An hour is far longer than the test, so the command ends the opening here and not the guard.
  p.ouverture.ouvrir(1h);
  // The background is painted before the window is shown, so it does not appear unpainted.
  EXPECT_EQ(p.coquille.operations, (std::vector<std::string>{"creer demarrage", "fond demarrage 255,255,255",
                                                             "montrer demarrage"}));
  EXPECT_EQ(*p.poste.appeler("demarrage_termine"), nullptr);
  EXPECT_TRUE(p.ouverture.poste_montre());
  EXPECT_TRUE(p.coquille.fenetres.at(FENETRE_POSTE).visible);
  EXPECT_TRUE(p.coquille.fenetres.at(FENETRE_POSTE).maximisee);
  EXPECT_FALSE(p.coquille.existe(FENETRE_DEMARRAGE));
  const auto avant = p.coquille.operations.size();
  EXPECT_EQ(*p.poste.appeler("demarrage_termine"), nullptr);
  EXPECT_EQ(p.coquille.operations.size(), avant) << "the second call changes nothing";
}

TEST(Ouverture, LaGardeMontreLePosteMemeSiLeMontrerEchoue) {
  Poste p;
  p.coquille.echec_montrer = FENETRE_POSTE;
  // Nobody calls demarrage_termine here: the 50 ms guard alone must end the opening, even though
  // showing the till window is refused.
  p.ouverture.ouvrir(50ms);
  EXPECT_TRUE(essai_attendre([&] { return p.ouverture.poste_montre() && !p.coquille.existe(FENETRE_DEMARRAGE); }));
}

TEST(Ouverture, SansCoquilleLaCommandeRepondLaPhrase) {
  essai::PosteEssai poste;
  // This station has no shell in its context, and the commands must answer with a sentence instead
  // of using a null pointer.
  EXPECT_EQ(poste.appeler("demarrage_termine").error(), MSG_SANS_FENETRE);
  EXPECT_EQ(poste.appeler("afficheur_ouvert").error(), MSG_SANS_FENETRE);
  EXPECT_FALSE(poste.appeler("ecrans_lister", Json::object(), "afficheur"));
}

}  // namespace
