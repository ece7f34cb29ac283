// The station's identity: the poste-id file's cases, fresh identifiers, the station name.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>

#include "acces/caissiers.hpp"
#include "acces/identite.hpp"
#include "plateforme/systeme.hpp"
#include "support/poste_essai.hpp"
#include "texte/unicode.hpp"

using poste::Json;

namespace {

// Each test gets its own station with no identity file yet, since gtest builds a new fixture per
// test. The tests plant or inspect the file on disk and ask for the identity through the
// `poste_identite` command, so they compare what the command answers with what it leaves behind.
class Identite : public ::testing::Test {
 protected:
  essai::PosteEssai poste;
  std::filesystem::path fichier() { return poste.donnees() / poste::NOM_FICHIER_IDENTITE; }
  // A refused call is recorded as a failure and gives an empty string, so the test goes on to its
  // comparisons without reading a value that is not there.
  std::string id() {
    auto r = poste.appeler("poste_identite");
    EXPECT_TRUE(r) << r.error();
    return r ? (*r)["id"].get<std::string>() : "";
  }
  // A file put in place of another has a different inode even when its bytes are the same, which a
  // comparison of contents would miss.
  ino_t inode() {
    struct stat s {};
    EXPECT_EQ(::stat(fichier().c_str(), &s), 0);
    return s.st_ino;
  }
};

TEST_F(Identite, CreeUneFoisPuisRelu) {
  EXPECT_FALSE(std::filesystem::exists(fichier()));
  auto r = poste.appeler("poste_identite");
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->size(), 3u);
  EXPECT_EQ(r->begin().key(), "id");  // member order: id, nom, systeme
  EXPECT_TRUE((*r)["nom"].is_string() || (*r)["nom"].is_null());
  EXPECT_EQ((*r)["systeme"].get<std::string>(),
            poste::plateforme::identifiant_systeme(poste::plateforme::systeme_courant()));
  const std::string premier = (*r)["id"];
  EXPECT_TRUE(poste::est_uuid_minuscule(premier)) << premier;
  EXPECT_EQ(essai::lire_fichier(fichier()), premier);  // the identifier alone, no line break

  const auto avant = inode();
  EXPECT_EQ(id(), premier);
  EXPECT_EQ(inode(), avant);  // not rewritten
}

TEST_F(Identite, ContenuDuFichier) {
  const std::string lu = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
  struct Cas {
    std::string contenu;
    bool garde;
  };
  // Blanks around the identifier are tolerated, but upper case, a wrong length (35 or 37
  // characters instead of 36), a misplaced separator, a byte order mark or a second identifier
  // make the content unusable.
  const Cas cas[] = {
      {lu, true},
      {lu + "\n", true},
      {" \t" + lu + "\r\n", true},
      {"00000000-0000-0000-0000-000000000000", true},  // version and variant not checked on reading
      {"1B4E28BA-2FA1-41D2-883F-0016D3CCA427", false},
      {lu.substr(0, 35), false},
      {lu + "0", false},
      {"1b4e28ba 2fa1-41d2-883f-0016d3cca427", false},
      {"", false},
      {"\xff\xfe" + lu, false},
      {lu + "\n" + lu, false},
  };
  for (const auto& c : cas) {
    essai::ecrire_fichier(fichier(), c.contenu);
    const std::string obtenu = id();
    if (c.garde) {
      // The answer is trimmed while the file keeps its blanks: with " \t" before and "\r\n" after,
      // the command gives the bare 36 characters.
      EXPECT_EQ(obtenu, std::string(poste::unicode::rogner_blancs(c.contenu))) << c.contenu;
      EXPECT_EQ(essai::lire_fichier(fichier()), c.contenu);  // left as it is
    } else {
      EXPECT_TRUE(poste::est_uuid_minuscule(obtenu)) << c.contenu;
      // Index 14 is the version digit: 8 digits, a hyphen, 4 digits and a hyphen come before it.
      EXPECT_EQ(obtenu[14], '4') << c.contenu;
      EXPECT_EQ(essai::lire_fichier(fichier()), obtenu);
    }
  }
}

// Files planted at the identity file's name are neither followed nor waited on: a new identifier
// replaces them, and what a link pointed to is left alone. A link at the temporary name blocks
// nothing.
TEST_F(Identite, FichiersPiegesRemplacesSansLesSuivre) {
  essai::DossierTemporaire ailleurs;
  const std::string autre = "1b4e28ba-2fa1-41d2-883f-0016d3cca427";
  // The link's target holds a valid identifier on purpose: if the link were followed, the command
  // would answer `autre` and the inequality below would fail.
  essai::ecrire_fichier(ailleurs / "id", autre);
  struct Cas {
    const char* quoi;
    std::function<void(const std::filesystem::path&)> planter;
  };
  // Reading /dev/zero never reaches an end, and opening a named pipe for reading normally blocks
  // until a writer comes, so following either would hang the test rather than fail it.
  const std::vector<Cas> cas = {
      {"lien vers l'identifiant d'un autre poste", [&](const auto& p) { std::filesystem::create_symlink(ailleurs / "id", p); }},
      {"lien vers /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); }},
      {"tube nommé", [](const auto& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& c : cas) {
    std::filesystem::remove(fichier());
    c.planter(fichier());
    const std::string obtenu = id();
    EXPECT_TRUE(poste::est_uuid_minuscule(obtenu)) << c.quoi;
    EXPECT_NE(obtenu, autre) << c.quoi;
    // symlink_status looks at the name itself; plain status would follow a surviving link and
    // report its regular target.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(fichier()))) << c.quoi;
    EXPECT_EQ(essai::lire_fichier(ailleurs / "id"), autre) << c.quoi;
  }

  std::filesystem::remove(fichier());
  auto temporaire = fichier();
  temporaire += ".tmp";
  std::filesystem::create_symlink(ailleurs / "id", temporaire);
  EXPECT_TRUE(poste::est_uuid_minuscule(id()));
  EXPECT_EQ(essai::lire_fichier(ailleurs / "id"), autre);
}

TEST_F(Identite, EcritureImpossible) {
  // A folder in the file's place: it can be neither read nor replaced.
  std::filesystem::create_directories(fichier() / "x");
  auto r = poste.appeler("poste_identite");
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Identité du poste non écrite : ")) << r.error();
  // The message must go on after its prefix, so that the reason for the failure is given too.
  EXPECT_GT(r.error().size(), std::string("Identité du poste non écrite : ").size());
}

TEST(IdentifiantNeuf, Version4EtVariante) {
  std::mt19937 alea(42);
  // The all-zero and all-0xFF draws show which bits are forced: byte 6 becomes 0x40 or 0x4f, and
  // byte 8 becomes 0x80 or 0xbf. The 200 others come from a fixed seed and are the same at each
  // run.
  std::vector<std::array<unsigned char, 16>> tirages = {{}, {}};
  tirages[1].fill(0xFF);
  for (int i = 0; i < 200; ++i) {
    std::array<unsigned char, 16> o{};
    for (auto& b : o) b = static_cast<unsigned char>(alea());
    tirages.push_back(o);
  }
  for (const auto& o : tirages) {
    const std::string u = poste::uuid_v4(o);
    ASSERT_TRUE(poste::est_uuid_minuscule(u)) << u;
    EXPECT_EQ(u[14], '4') << u;
    EXPECT_NE(std::string("89ab").find(u[19]), std::string::npos) << u;
  }
  EXPECT_EQ(poste::uuid_v4(tirages[0]), "00000000-0000-4000-8000-000000000000");
  EXPECT_EQ(poste::uuid_v4(tirages[1]), "ffffffff-ffff-4fff-bfff-ffffffffffff");
}

TEST(NomDuPoste, Nettoyage) {
  // "é" takes two bytes in UTF-8, so cutting 100 of them to 80 shows that the limit counts
  // characters: 160 bytes remain, where a byte limit would leave 40 letters.
  std::string e100;
  for (int i = 0; i < 100; ++i) e100 += "é";
  std::string e80;
  for (int i = 0; i < 80; ++i) e80 += "é";
  struct Cas {
    std::optional<std::string> brut, attendu;
  };
  const Cas cas[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"  CAISSE-1 \n", "CAISSE-1"},
      {std::string(100, 'c'), std::string(80, 'c')},
      {e100, e80},
      {"caisse\xff", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(poste::nom_du_poste(c.brut), c.attendu) << c.brut.value_or("(absent)");
}

}  // namespace
