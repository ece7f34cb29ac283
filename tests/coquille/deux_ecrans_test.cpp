// The real station on two monitors (Xorg's dummy driver, see sous-x.sh --deux-ecrans): the
// monitor list and the customer display full screen, without frame, on the monitor that is not
// the till's.
#include <gtest/gtest.h>

#include "support/station_essai.hpp"

namespace {

using namespace essai;

TEST(Afficheur, DeuxEcransPleinEcranSansCadreSurLAutre) {
  StationEssai station({"quillmark://essai/terminer"});
  ASSERT_TRUE(station.attendre_journal("essai : terminé")) << station.journal();
  ASSERT_EQ(station.relancer({"quillmark://essai/ecrans"}).code, 0);
  ASSERT_TRUE(station.attendre_journal(
      R"(essai : ecrans [{"id":"DUMMY0","largeur":1280,"hauteur":1024,"principal":true,"celuiDuPoste":true},)"
      R"({"id":"DUMMY1","largeur":1024,"hauteur":768,"principal":false,"celuiDuPoste":false}])"))
      << station.journal();

  ASSERT_EQ(station.relancer({"quillmark://essai/afficheur"}).code, 0);
  ASSERT_TRUE(station.attendre_journal("écran client ouvert sur DUMMY1 (plein écran)")) << station.journal();
  FenetreX a;
  const bool place = attendre([&] {
    a = fenetres_x()["afficheur"];
    return a.visible && a.plein_ecran && a.x == 1280 && a.y == 0;
  });
  EXPECT_TRUE(place) << a.x << "," << a.y << " " << a.largeur << "x" << a.hauteur << "\n" << station.journal();
  EXPECT_TRUE(a.plein_ecran);
  EXPECT_FALSE(a.cadre);
  EXPECT_EQ(a.largeur, 1024);
  EXPECT_EQ(a.hauteur, 768);
  // The till keeps its monitor.
  const auto poste = fenetres_x()["main"];
  EXPECT_LT(poste.x, 1280);
}

}  // namespace
