// The files the station writes itself: who may read them, what a temporary name already taken
// becomes, and that a failed write leaves nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "plateforme/fichiers.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
namespace pf = poste::plateforme;

namespace {

// Uses lstat, so a link is described by its own mode and not its target's. The 0777 mask drops the
// file type bits, and the zeroed struct makes a failed call return 0.
unsigned mode(const fs::path& p) {
  struct stat s {};
  EXPECT_EQ(::lstat(p.c_str(), &s), 0) << p;
  return s.st_mode & 0777;
}

TEST(Fichiers, EcritureParRenommage) {
  essai::DossierTemporaire d;
  // The umask belongs to the whole process. Fixing it at 022 keeps the expected 0644 independent
  // of the shell that started the tests.
  const mode_t ancien_masque = ::umask(022);
  struct Cas {
    pf::Lecteurs lecteurs;
    unsigned attendu;
  };
  for (const Cas c : {Cas{pf::Lecteurs::tous, 0644}, Cas{pf::Lecteurs::proprietaire, 0600}}) {
    essai::ecrire_fichier(d / "final", "ancien");
    // A link planted under the temporary name is replaced, never written through.
    essai::ecrire_fichier(d / "cible", "intacte");
    // fs::remove accepts a missing name, whereas create_symlink fails on a taken one.
    fs::remove(d / "f.tmp");
    fs::create_symlink(d / "cible", d / "f.tmp");
    ASSERT_TRUE(pf::ecrire_par_renommage(d / "f.tmp", d / "final", "nouveau", c.lecteurs));
    EXPECT_EQ(essai::lire_fichier(d / "final"), "nouveau");
    EXPECT_EQ(mode(d / "final"), c.attendu);
    EXPECT_EQ(essai::lire_fichier(d / "cible"), "intacte");
    EXPECT_FALSE(pf::nom_occupe(d / "f.tmp"));
  }
  ::umask(ancien_masque);

  // A rename that fails (the final name is a folder) removes the temporary file.
  fs::create_directories(d / "dossier" / "plein");
  // A regular file cannot be renamed over a folder, so the failure comes at the last step, once
  // g.tmp has been written.
  EXPECT_FALSE(pf::ecrire_par_renommage(d / "g.tmp", d / "dossier", "x"));
  EXPECT_FALSE(pf::nom_occupe(d / "g.tmp"));
}

TEST(Fichiers, FichierNeufEtLecture) {
  essai::DossierTemporaire d;
  ASSERT_TRUE(pf::ecrire_fichier_neuf(d / "cle", "secret", pf::Lecteurs::proprietaire));
  // The second creation must fail with EEXIST and leave the content alone; the read below still
  // finds "secret".
  EXPECT_EQ(pf::ecrire_fichier_neuf(d / "cle", "autre", pf::Lecteurs::proprietaire),
            poste::echec(std::error_code(EEXIST, std::system_category()).message()));
  const auto lu = pf::lire_fichier_entier(d / "cle", 64);
  ASSERT_TRUE(lu) << lu.error();
  EXPECT_EQ(*lu, std::optional<std::string>("secret"));
  // "secret" is 6 bytes, one over this limit of 5.
  EXPECT_EQ(pf::lire_fichier_entier(d / "cle", 5), poste::echec(std::error_code(EFBIG, std::system_category()).message()));
  // Absence is a success holding an empty optional, even when the parent folder is missing too.
  const auto absent = pf::lire_fichier_entier(d / "absent" / "cle", 64);
  ASSERT_TRUE(absent) << absent.error();
  EXPECT_FALSE(*absent);
  fs::create_symlink(d / "cle", d / "lien");
  // The link is refused although its target was readable just above.
  EXPECT_FALSE(pf::lire_fichier_entier(d / "lien", 64));
  EXPECT_EQ(pf::lire_fichier_entier(d.chemin(), 64), poste::echec("Not a regular file"));
}

TEST(Fichiers, CopieParRenommage) {
  essai::DossierTemporaire d;
  const std::string octets(200000, 'q');
  essai::ecrire_fichier(d / "source", octets);
  ASSERT_TRUE(pf::copier_par_renommage(d / "source", d / "copie.tmp", d / "copie"));
  EXPECT_EQ(essai::lire_fichier(d / "copie"), octets);
  EXPECT_FALSE(pf::nom_occupe(d / "copie.tmp"));
  fs::create_symlink(d / "source", d / "lien");
  // A link as source is refused, and the final name is never created.
  EXPECT_FALSE(pf::copier_par_renommage(d / "lien", d / "copie.tmp", d / "autre"));
  EXPECT_FALSE(pf::nom_occupe(d / "autre"));
}

}  // namespace
