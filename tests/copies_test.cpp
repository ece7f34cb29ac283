// Automatic copies: naming, the one-per-second rule, pruning to six, recovery from the second copy
// when the newest is damaged, the commands, the hourly thread's failure line, and copies taken
// while sales are being written.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "station/journal.hpp"
#include "support/poste_essai.hpp"

using poste::Json;

namespace {

// 2025-03-04 09:15:02 UTC
constexpr std::int64_t LE_4_MARS = 1741079702;

std::filesystem::path dossier_copies(essai::PosteEssai& p) { return p.donnees() / poste::NOM_DOSSIER_COPIES; }

// Takes a copy through the station's own connection with a time given by the test instead of the
// clock. The seconds decide the file's name, so each test knows in advance which files to expect.
poste::Resultat<void> copier(essai::PosteEssai& p, std::int64_t secondes) {
  return poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) {
    return poste::creer_copie(c, dossier_copies(p), secondes);
  });
}

// Opens the copy read-only, so counting can neither create a missing file nor change the copy.
// Answers -1 when the file does not open, a value no real count can give.
std::int64_t compter_ventes(const std::filesystem::path& fichier) {
  auto c = poste::sqlite::Connexion::ouvrir(fichier, SQLITE_OPEN_READONLY);
  return c ? *c->entier_scalaire("SELECT count(*) FROM ventes") : -1;
}

// Returns nothing because fatal assertions require it. Such a failure leaves this function alone:
// the caller continues unless it checks for it.
void inserer_vente(poste::sqlite::Connexion& c, const std::string& reference) {
  auto r = c.preparer(
      "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
      "VALUES (?1, 'u', 'personnel', '2025', 'en_attente', '{}', 'x', 'x')");
  ASSERT_TRUE(r);
  r->lier(1, std::string_view(reference));
  ASSERT_TRUE(r->executer());
}

TEST(CopiesDeLaBase, NomDuCompactUtc) {
  EXPECT_EQ(poste::nom_copie(LE_4_MARS), "poste-20250304-091502.sqlite3");
  EXPECT_EQ(poste::nom_copie(0), "poste-19700101-000000.sqlite3");
  // A time before 1970 is brought up to zero, so a badly set clock still gives a well-formed name.
  EXPECT_EQ(poste::nom_copie(-5), "poste-19700101-000000.sqlite3");
}

TEST(CopiesDeLaBase, UneSeuleCopieParSecondeQuiTientLaDerniereVente) {
  essai::PosteEssai p;
  auto vendre = [&](const std::string& reference) {
    ASSERT_TRUE(poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
      inserer_vente(c, reference);
      return {};
    }));
  };
  vendre("A-1");
  ASSERT_TRUE(copier(p, LE_4_MARS));
  const auto fichier = dossier_copies(p) / "poste-20250304-091502.sqlite3";
  // What was committed (still in the write-ahead journal) is in the copy.
  EXPECT_EQ(compter_ventes(fichier), 1);
  vendre("A-2");
  // The same second gives the same name, so the second copy takes the place of the first: still
  // one file, now with two sales in it.
  ASSERT_TRUE(copier(p, LE_4_MARS));
  EXPECT_EQ(poste::lister_copies(dossier_copies(p)).size(), 1u);
  EXPECT_EQ(compter_ventes(fichier), 2);
  // Nothing is left beside it: no temporary file, no journal.
  std::vector<std::string> noms;
  // Reads the folder itself instead of lister_copies, which passes over files that are not copies
  // and would hide a leftover.
  for (const auto& e : std::filesystem::directory_iterator(dossier_copies(p))) noms.push_back(e.path().filename().string());
  EXPECT_EQ(noms, std::vector<std::string>{"poste-20250304-091502.sqlite3"});
}

// Copies killed while being written by older builds, and what a killed copy leaves now: none of
// them counts among the six kept, and none is left behind.
TEST(CopiesDeLaBase, LesCopiesCasseesNeComptentPasParmiLesSix) {
  essai::PosteEssai p;
  // A real copy is taken a day earlier to get the bytes of a whole base, then removed so that it
  // does not count among those examined below.
  ASSERT_TRUE(copier(p, LE_4_MARS - 86400));
  const auto d = dossier_copies(p);
  const std::string entiere = essai::lire_fichier(d / poste::nom_copie(LE_4_MARS - 86400));
  std::filesystem::remove(d / poste::nom_copie(LE_4_MARS - 86400));
  // Dated 5 March, after the seven copies of 4 March taken below: judged by name alone, these
  // three would be the newest and hold three of the six places.
  const std::vector<std::string> cassees = {"poste-20250305-000000.sqlite3", "poste-20250305-000001.sqlite3",
                                            "poste-20250305-000002.sqlite3"};
  // Three ways for a copy to be broken: empty, cut in half, and complete but with a journal beside
  // it, which means its last write was not finished.
  essai::ecrire_fichier(d / cassees[0], "");
  essai::ecrire_fichier(d / cassees[1], entiere.substr(0, entiere.size() / 2));
  essai::ecrire_fichier(d / cassees[2], entiere);
  essai::ecrire_fichier(d / (cassees[2] + "-journal"), "journal chaud");
  // These leftovers carry the stamp of the first copy taken below, so that copy also has to
  // succeed with files of that name already in the folder.
  const std::vector<std::string> restes = {".poste-20250304-091502.sqlite3.tmp",
                                           ".poste-20250304-091502.sqlite3.tmp-journal"};
  for (const auto& r : restes) essai::ecrire_fichier(d / r, "reste");

  // Seven copies, from 09:15:02 to 15:15:02. Six are kept, so the list runs from 15:15:02, newest
  // first, down to 10:15:02, and the broken ones must be gone from the disk.
  for (int heure = 0; heure < 7; ++heure) ASSERT_TRUE(copier(p, LE_4_MARS + heure * 3600));
  const auto copies = poste::lister_copies(d);
  ASSERT_EQ(copies.size(), 6u);
  EXPECT_EQ(copies.front().nom, "poste-20250304-151502.sqlite3");
  EXPECT_EQ(copies.back().nom, "poste-20250304-101502.sqlite3");
  for (const auto& nom : {cassees[0], cassees[1], cassees[2], cassees[2] + "-journal", restes[0], restes[1]}) {
    EXPECT_FALSE(std::filesystem::exists(d / nom)) << nom;
  }
}

TEST(CopiesDeLaBase, ElagageAuxSixPlusRecentesSansToucherAuReste) {
  essai::PosteEssai p;
  // A subfolder and a text file that are not copies: they must neither take one of the six places
  // nor be removed by the pruning.
  std::filesystem::create_directories(dossier_copies(p) / "ancien");
  essai::ecrire_fichier(dossier_copies(p) / "notes.txt", "à garder");
  for (int heure = 0; heure < 7; ++heure) ASSERT_TRUE(copier(p, LE_4_MARS + heure * 3600));
  const auto copies = poste::lister_copies(dossier_copies(p));
  ASSERT_EQ(copies.size(), 6u);
  EXPECT_EQ(copies.front().nom, "poste-20250304-151502.sqlite3");
  EXPECT_EQ(copies.back().nom, "poste-20250304-101502.sqlite3");
  EXPECT_FALSE(std::filesystem::exists(dossier_copies(p) / "poste-20250304-091502.sqlite3"));
  EXPECT_TRUE(std::filesystem::exists(dossier_copies(p) / "notes.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(dossier_copies(p) / "ancien"));
}

TEST(CopiesDeLaBase, ReprisePrendLaDeuxiemeQuandLaPlusRecenteEstAbimee) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "donnees";
  {
    // The station lives in this inner block so that its connection is closed before the files are
    // damaged underneath it.
    essai::PosteEssai p(donnees);
    // Each copy holds one sale more than the one before: 1 at 09:15, 2 at 10:15 and 3 at 11:15.
    // The number of sales found after recovery therefore tells which copy was used.
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
        inserer_vente(c, "V-" + std::to_string(i));
        return {};
      }));
      ASSERT_TRUE(copier(p, LE_4_MARS + i * 3600));
    }
  }
  const auto copies = donnees / poste::NOM_DOSSIER_COPIES;
  essai::ecrire_fichier(copies / "poste-20250304-111502.sqlite3", "abîmée");
  essai::ecrire_fichier(donnees / poste::NOM_FICHIER_BASE, "pas une base");
  // The write-ahead journal may hold committed pages. It is removed so that the sales found
  // afterwards can come from a copy alone; remove() does not fail if the file is already gone.
  std::filesystem::remove(donnees / "poste.sqlite3-wal");

  essai::PosteEssai repris(donnees);
  const auto etat = repris.base().etat();
  EXPECT_TRUE(etat.durable);
  ASSERT_TRUE(etat.incident);
  EXPECT_NE(etat.incident->find("(poste-20250304-101502.sqlite3)"), std::string::npos) << *etat.incident;
  auto n = poste::avec_base(repris.base(), [](poste::sqlite::Connexion& c) -> poste::Resultat<std::int64_t> {
    return *c.entier_scalaire("SELECT count(*) FROM ventes");
  });
  // Two sales are those of the 10:15 copy: the damaged one of 11:15 was passed over, and the
  // search did not go further back than needed.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(poste::lister_copies(copies).size(), 3u);  // the damaged copy is left in place
}

TEST(CopiesDeLaBase, Commandes) {
  essai::PosteEssai p;
  auto vide = p.appeler("poste_copies_etat");
  ASSERT_TRUE(vide) << vide.error();
  // Before any copy the answer still gives the folder's path, with an empty list instead of an
  // error.
  EXPECT_EQ(*vide, (Json{{"dossier", dossier_copies(p).string()}, {"copies", Json::array()}}));

  auto premier = p.appeler("poste_copie_creer");
  ASSERT_TRUE(premier) << premier.error();
  EXPECT_TRUE(premier->is_null());
  auto etat = p.appeler("poste_copies_etat");
  ASSERT_TRUE(etat);
  ASSERT_GE((*etat)["copies"].size(), 1u);
  const auto& entree = (*etat)["copies"][0];
  // The entry's first member must be nom, so the order in which members are written is checked
  // here, not just their presence.
  EXPECT_EQ(entree.begin().key(), "nom");
  EXPECT_EQ(entree["octets"].get<std::uintmax_t>(),
            std::filesystem::file_size(dossier_copies(p) / entree["nom"].get<std::string>()));
}

TEST(CopiesDeLaBase, SansBaseLaCommandeEchoueEtLeFilAlerte) {
  essai::DossierTemporaire racine;
  ASSERT_TRUE(poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard, racine / "logs"));
  // A base built with neither of its two values has no connection to offer, which makes every use
  // of it fail with the same sentence.
  poste::Base base(std::nullopt, std::nullopt);
  poste::Contexte contexte{base, racine / "donnees", racine / "coffre", std::nullopt, nullptr};
  auto r = poste::poste_copie_creer(contexte, poste::Arguments(Json::object()));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), poste::MSG_BASE_INDISPONIBLE);

  {
    // Declared before the thread in the same block, so the settings are destroyed after it has
    // been joined. The function they hold refers to racine, which lives longer still.
    poste::ReglageCopies reglage;
    reglage.dossier_donnees = [&] { return poste::Resultat<std::filesystem::path>(racine / "donnees"); };
    poste::CopiesAutomatiques fil(base, reglage);  // first copy at once; joined on destruction
    // Waits up to 200 times 10 ms, about two seconds, and leaves as soon as the line appears.
    // Running out of time is not a failure here: the check after the block decides.
    for (int i = 0; i < 200; ++i) {
      if (essai::lire_fichier(racine / "logs" / "poste.log").find("copie automatique") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // poll: until the copy's log line
    }
  }
  EXPECT_NE(essai::lire_fichier(racine / "logs" / "poste.log")
                .find("[quillmark_poste_lib][WARN] copie automatique de la base : Base locale indisponible sur ce poste."),
            std::string::npos);
  // The journal belongs to the whole process: it is installed again without a folder so that later
  // tests do not write under this test's directory.
  poste::journal::installer_journal(poste::journal::Sortie::ErreurStandard);
}

TEST(CopiesDeLaBase, UneCopiePriseEnPleineEcritureNeVoitJamaisUneDemiTransaction) {
  essai::PosteEssai p;
  std::atomic<bool> fini = false;
  std::thread ecrivain([&] {
    for (int i = 0; i < 60; ++i) {
      (void)poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
        // Both sales go into one transaction, so the number of committed sales is always even. An
        // odd count in a copy would mean that it caught the first without the second.
        auto t = poste::sqlite::Transaction::commencer(c);
        inserer_vente(c, "P-" + std::to_string(i) + "-a");
        inserer_vente(c, "P-" + std::to_string(i) + "-b");
        (void)t->valider();
        return {};
      });
    }
    fini = true;
  });
  int copies = 0;
  // Copies as long as the writer runs, and at least once if it finished first. The time moves on
  // by one second per turn, so each copy has its own name and none replaces another.
  for (std::int64_t s = LE_4_MARS; !fini || copies == 0; ++s, ++copies) {
    ASSERT_TRUE(copier(p, s));
    const auto n = compter_ventes(dossier_copies(p) / poste::nom_copie(s));
    // A copy that does not open fails here too: its count is -1, and -1 % 2 is -1 in C++, not 0.
    EXPECT_EQ(n % 2, 0) << "copie " << s;
  }
  ecrivain.join();
  // An upper bound and not an equality: how many copies fit in before the writer ends depends on
  // the machine, and may be fewer than six.
  EXPECT_LE(poste::lister_copies(dossier_copies(p)).size(), 6u);
}

}  // namespace

namespace {

// A fatal failure in here returns to the caller without stopping it, even when it comes from
// inserer_vente, whose enclosing lambda still answers success. The calls are therefore wrapped in
// ASSERT_NO_FATAL_FAILURE.
void vendre(essai::PosteEssai& p, const std::string& reference) {
  ASSERT_TRUE(poste::avec_base(p.base(), [&](poste::sqlite::Connexion& c) -> poste::Resultat<void> {
    inserer_vente(c, reference);
    return {};
  }));
}

// The clock ran a year ahead for six hourly copies, then was put right: the copies taken after are
// the newest, the one just taken is never pruned, and recovery restores the newest content.
TEST(CopiesDeLaBase, HorlogeEnAvancePuisRemiseALHeure) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "donnees";
  constexpr std::int64_t EN_AVANCE = LE_4_MARS + 365 * 86400;
  {
    essai::PosteEssai p(donnees);
    // Fills the six places with copies dated a year later, holding one to six sales.
    for (int heure = 0; heure < 6; ++heure) {
      ASSERT_NO_FATAL_FAILURE(vendre(p, "A-" + std::to_string(heure)));
      ASSERT_TRUE(copier(p, EN_AVANCE + heure * 3600));
    }
    for (int heure = 0; heure < 2; ++heure) {
      ASSERT_NO_FATAL_FAILURE(vendre(p, "B-" + std::to_string(heure)));
      ASSERT_TRUE(copier(p, LE_4_MARS + heure * 3600));
      const auto copies = poste::lister_copies(dossier_copies(p));
      ASSERT_EQ(copies.size(), 6u);
      // The copy just taken comes first although its name is a year older than the others: the
      // order cannot rest on the date in the name, which would have ranked it last and pruned it
      // at once.
      EXPECT_EQ(copies.front().nom, poste::nom_copie(LE_4_MARS + heure * 3600));
    }
    const auto copies = poste::lister_copies(dossier_copies(p));
    EXPECT_EQ(copies[1].nom, poste::nom_copie(LE_4_MARS));
    // Two new copies pushed out the two oldest of the fast clock, hours 0 and 1, so the last one
    // left is that of hour 2.
    EXPECT_EQ(copies.back().nom, poste::nom_copie(EN_AVANCE + 2 * 3600));
  }
  essai::ecrire_fichier(donnees / poste::NOM_FICHIER_BASE, "pas une base");
  std::filesystem::remove(donnees / "poste.sqlite3-wal");
  auto base = poste::ouvrir_base(donnees);
  ASSERT_TRUE(base->incident());
  EXPECT_NE(base->incident()->find("(" + poste::nom_copie(LE_4_MARS + 3600) + ")"), std::string::npos)
      << *base->incident();
  auto n = poste::avec_base(*base, [](poste::sqlite::Connexion& c) -> poste::Resultat<std::int64_t> {
    return *c.entier_scalaire("SELECT count(*) FROM ventes");
  });
  // Six sales made under the fast clock and two after it was put right. Recovery from the copy
  // with the latest date in its name would have found 6.
  EXPECT_EQ(n, 8);
}

// Two connections copying the same base into one folder at once (as two processes would), in the
// same second: every copy succeeds and what is left is whole.
TEST(CopiesDeLaBase, CopiesSimultaneesDansUnMemeDossier) {
  essai::DossierTemporaire racine;
  const auto base = racine / poste::NOM_FICHIER_BASE;
  const auto copies = racine / poste::NOM_DOSSIER_COPIES;
  {
    // The connection closes at the end of this block, with the sale committed, before the two
    // threads open their own.
    auto c = poste::ouvrir_connexion(base).value();
    ASSERT_NO_FATAL_FAILURE(inserer_vente(c, "A-1"));
  }
  constexpr int COPIES = 40;
  // One list per thread, each written by its own thread and read after both are joined, so no lock
  // is needed.
  std::vector<std::string> echecs[2];
  auto copier_en_boucle = [&](int qui) {
    auto c = poste::ouvrir_connexion(base).value();
    for (int i = 0; i < COPIES; ++i) {
      // The integer division keeps the same second for eight turns: 40 turns cover five seconds.
      // Both threads thus keep aiming at the same names, with each other and with their own
      // previous copies.
      if (auto r = poste::creer_copie(c, copies, LE_4_MARS + i / 8); !r) echecs[qui].push_back(r.error());
    }
  };
  std::thread a(copier_en_boucle, 0), b(copier_en_boucle, 1);
  a.join();
  b.join();
  EXPECT_EQ(echecs[0], std::vector<std::string>{});
  EXPECT_EQ(echecs[1], std::vector<std::string>{});
  // The base holds a single sale throughout, so each copy left must count exactly one: a damaged
  // file would give another number or -1.
  for (const auto& copie : poste::lister_copies(copies)) EXPECT_EQ(compter_ventes(copies / copie.nom), 1) << copie.nom;
}

}  // namespace
