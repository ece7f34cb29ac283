// Recovery of the local database from damaged files and from a start killed half-way: which copy
// counts as healthy, an empty main file, the journal of a damaged file, every moment a recovery
// can be killed at, and the incident repeated until the till has been told.
#include <gtest/gtest.h>

#include <fstream>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
using poste::Json;
using poste::sqlite::Connexion;

namespace {

constexpr std::int64_t N = 1700000000;
const std::string DE_COTE = "poste.sqlite3.illisible-1700000000";
const std::string COPIE_SAINE = "poste-20251201-100000.sqlite3";

void ajouter_vente(Connexion& c, const std::string& reference) {
  auto r = c.preparer(
      "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, vente_json, enregistree_le, maj_le) "
      "VALUES (?1, 'u', 'personnel', 't', 'en_attente', '{}', 't', 't')");
  ASSERT_TRUE(r);
  r->lier(1, std::string_view(reference));
  ASSERT_TRUE(r->executer());
}

// A healthy copy, as creer_copie makes it, holding the pending sale `reference`.
void copie_avec_vente(const fs::path& donnees, std::int64_t secondes, const std::string& reference) {
  const auto source = donnees / ("source-" + reference + ".sqlite3");
  auto c = poste::ouvrir_connexion(source).value();
  ajouter_vente(c, reference);
  ASSERT_TRUE(poste::creer_copie(c, donnees / poste::NOM_DOSSIER_COPIES, secondes));
}

std::string ventes(poste::Base& base) {
  return poste::avec_base(base, [](Connexion& c) -> poste::Resultat<std::string> {
           auto t = c.texte_scalaire("SELECT coalesce(group_concat(reference), '') FROM ventes");
           if (!t) return poste::echec(t.error().texte);
           return *t;
         })
      .value();
}

std::unique_ptr<poste::Base> ouvrir(const fs::path& donnees, std::int64_t secondes = N) {
  return poste::ouvrir_base(donnees, [secondes] { return secondes; });
}

// What a start that resumed COPIE_SAINE after setting aside DE_COTE must have told.
void attendre_reprise(const poste::Base& base, const fs::path& donnees, const std::string& erreur) {
  ASSERT_TRUE(base.incident());
  EXPECT_EQ(base.incident()->find("La base locale était illisible (" + erreur + "). Elle a été mise de côté dans " +
                                  (donnees / DE_COTE).string()),
            0u)
      << *base.incident();
  EXPECT_NE(base.incident()->find("Le poste a repris sa dernière copie automatique saine (" + COPIE_SAINE + ")"),
            std::string::npos)
      << *base.incident();
}

TEST(CopieSaine, SeuleUneCopieQuiTientLeSchemaDuPosteCompte) {
  essai::DossierTemporaire d;
  copie_avec_vente(d.chemin(), 1764583200, "V-1");  // 2025-12-01 10:00:00
  const auto copies = d / "copies";
  const auto ancienne = copies / poste::nom_copie(1764583200);
  struct Cas {
    const char* quoi;
    std::function<void(const fs::path&)> ecrire;
  };
  const std::vector<Cas> cas = {
      {"vide", [](const fs::path& p) { essai::ecrire_fichier(p, ""); }},
      {"un octet", [](const fs::path& p) { essai::ecrire_fichier(p, "x"); }},
      {"base sans tables",
       [](const fs::path& p) {
         Connexion::ouvrir(p, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value().executer("PRAGMA user_version = 3").value();
       }},
      {"base d'un autre programme",
       [](const fs::path& p) {
         Connexion::ouvrir(p, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value().executer("CREATE TABLE t (x)").value();
       }},
  };
  for (const auto& c : cas) {
    const auto recente = copies / "poste-20261202-100000.sqlite3";
    fs::remove(recente);
    c.ecrire(recente);
    auto saine = poste::copie_saine(copies);
    ASSERT_TRUE(saine) << c.quoi;
    EXPECT_EQ(*saine, ancienne) << c.quoi;
  }
}

TEST(Reprise, UneCopieVideNeFaitPasPerdreLesVentesDesCopiesPlusAnciennes) {
  essai::DossierTemporaire d;
  copie_avec_vente(d.chemin(), 1764583200, "V-1");
  // A copy killed at its start, by an older build that wrote under the final name.
  essai::ecrire_fichier(d / "copies" / "poste-20261202-100000.sqlite3", "");
  essai::ecrire_fichier(d / "poste.sqlite3", "pas une base");

  auto base = ouvrir(d.chemin());
  attendre_reprise(*base, d.chemin(), "file is not a database");
  EXPECT_EQ(ventes(*base), "V-1");
}

TEST(Reprise, FichierPrincipalVide) {
  struct Cas {
    const char* quoi;
    bool copie;
    std::string journal;
    bool incident;
  };
  for (const Cas& c : std::vector<Cas>{{"copies à côté", true, "", true},
                                       {"journal à côté", false, "journal de la base", true},
                                       {"premier démarrage interrompu", false, "", false}}) {
    essai::DossierTemporaire d;
    if (c.copie) copie_avec_vente(d.chemin(), 1764583200, "V-1");
    essai::ecrire_fichier(d / "poste.sqlite3", "");
    if (!c.journal.empty()) essai::ecrire_fichier(d / "poste.sqlite3-wal", c.journal);

    auto base = ouvrir(d.chemin());
    EXPECT_TRUE(base->etat().durable) << c.quoi;
    EXPECT_EQ(base->incident().has_value(), c.incident) << c.quoi;
    if (!c.incident) continue;
    EXPECT_EQ(base->incident()->find("La base locale était illisible (fichier vide)."), 0u) << *base->incident();
    EXPECT_TRUE(fs::exists(d / DE_COTE)) << c.quoi;
    if (c.copie) {
      EXPECT_EQ(ventes(*base), "V-1");
    }
    // SQLite deletes the journal of an empty file it opens: it must have been moved first.
    if (!c.journal.empty()) {
      EXPECT_EQ(essai::lire_fichier(d / (DE_COTE + "-wal")), c.journal);
    }
  }
}

TEST(Reprise, LeJournalDUneBaseAbimeeEstGardeSansAutreConnexionOuverte) {
  essai::DossierTemporaire d;
  const auto chemin = d / "poste.sqlite3";
  std::string journal;
  {
    auto c = poste::ouvrir_connexion(chemin).value();
    c.executer("CREATE TABLE remplissage (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
               "WHERE i < 2000) INSERT INTO remplissage SELECT randomblob(200) FROM n;"
               "PRAGMA wal_checkpoint(TRUNCATE); PRAGMA wal_autocheckpoint = 0;")
        .value();
    ajouter_vente(c, "dans-le-journal");
    // As a killed station leaves it: the journal holds the last sales.
    sqlite3_db_config(c.brut(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    journal = essai::lire_fichier(d / "poste.sqlite3-wal");
  }
  ASSERT_FALSE(journal.empty());
  // Damage the filler pages in the middle of the file; its header stays readable.
  {
    std::fstream f(chemin, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(chemin) / 2));
    const std::string bruit(20000, '\xA5');
    f.write(bruit.data(), static_cast<std::streamsize>(bruit.size()));
  }

  auto base = ouvrir(d.chemin());
  ASSERT_TRUE(base->incident());
  EXPECT_TRUE(fs::exists(d / DE_COTE));
  EXPECT_EQ(essai::lire_fichier(d / (DE_COTE + "-wal")), journal);
  EXPECT_EQ(ventes(*base), "");
}

// Each moment a start can be killed at during a recovery, as the folder is then left; the next
// start must finish it: the sales of the healthy copy, the damaged file set aside once under its
// first name, the incident told.
TEST(Reprise, UnDemarrageTueEnPleineRepriseEstTermineAuSuivant) {
  const std::string note = Json{{"deCote", DE_COTE}, {"erreur", "file is not a database"}}.dump();
  struct Cas {
    const char* moment;
    std::function<void(const fs::path&, const fs::path& copie)> etat;
  };
  const auto base_abimee = [](const fs::path& d) {
    essai::ecrire_fichier(d / "poste.sqlite3", "pas une base");
    essai::ecrire_fichier(d / "poste.sqlite3-wal", "journal abîmé");
  };
  const std::vector<Cas> cas = {
      {"note écrite, rien déplacé",
       [&](const fs::path& d, const fs::path&) {
         base_abimee(d);
         essai::ecrire_fichier(d / "poste.sqlite3.reprise", note);
       }},
      {"journal déplacé, base pas encore",
       [&](const fs::path& d, const fs::path&) {
         base_abimee(d);
         essai::ecrire_fichier(d / "poste.sqlite3.reprise", note);
         fs::rename(d / "poste.sqlite3-wal", d / (DE_COTE + "-wal"));
       }},
      {"base mise de côté, rien à sa place",
       [&](const fs::path& d, const fs::path&) {
         base_abimee(d);
         essai::ecrire_fichier(d / "poste.sqlite3.reprise", note);
         fs::rename(d / "poste.sqlite3-wal", d / (DE_COTE + "-wal"));
         fs::rename(d / "poste.sqlite3", d / DE_COTE);
       }},
      {"copie à moitié remise",
       [&](const fs::path& d, const fs::path& copie) {
         base_abimee(d);
         essai::ecrire_fichier(d / "poste.sqlite3.reprise", note);
         fs::rename(d / "poste.sqlite3-wal", d / (DE_COTE + "-wal"));
         fs::rename(d / "poste.sqlite3", d / DE_COTE);
         essai::ecrire_fichier(d / "poste.sqlite3.tmp", essai::lire_fichier(copie).substr(0, 3000));
       }},
      {"copie remise et ouverte, reprise pas encore close",
       [&](const fs::path& d, const fs::path& copie) {
         base_abimee(d);
         essai::ecrire_fichier(d / "poste.sqlite3.reprise", note);
         fs::rename(d / "poste.sqlite3-wal", d / (DE_COTE + "-wal"));
         fs::rename(d / "poste.sqlite3", d / DE_COTE);
         fs::copy_file(copie, d / "poste.sqlite3");
         auto c = poste::ouvrir_connexion(d / "poste.sqlite3").value();
         sqlite3_db_config(c.brut(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
       }},
      {"reprise close, incident pas encore montré",
       [&](const fs::path& d, const fs::path&) {
         base_abimee(d);
         auto premiere = ouvrir(d);  // a whole recovery, whose incident nobody asks for
       }},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.moment);
    essai::DossierTemporaire d;
    copie_avec_vente(d.chemin(), 1764583200, "V-1");
    c.etat(d.chemin(), d / "copies" / COPIE_SAINE);

    auto base = ouvrir(d.chemin(), N + 100);  // a later clock must not rename anything again
    EXPECT_TRUE(base->etat().durable);
    attendre_reprise(*base, d.chemin(), "file is not a database");
    EXPECT_EQ(ventes(*base), "V-1");
    EXPECT_EQ(essai::lire_fichier(d / DE_COTE), "pas une base");
    EXPECT_EQ(essai::lire_fichier(d / (DE_COTE + "-wal")), "journal abîmé");
    EXPECT_FALSE(fs::exists(d / "poste.sqlite3.reprise"));
    EXPECT_FALSE(fs::exists(d / "poste.sqlite3.illisible-1700000100"));
    EXPECT_TRUE(fs::exists(d / "copies" / COPIE_SAINE));
  }
}

TEST(Reprise, LIncidentEstRediJusquACeQueBaseEtatLAitDonne) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "donnees";
  fs::create_directories(donnees);
  copie_avec_vente(donnees, 1764583200, "V-1");
  essai::ecrire_fichier(donnees / "poste.sqlite3", "pas une base");
  { auto premiere = ouvrir(donnees); }

  std::string incident;
  {
    essai::PosteEssai poste(donnees);  // killed before the till asked
    ASSERT_TRUE(poste.base().incident());
    incident = *poste.base().incident();
  }
  {
    essai::PosteEssai poste(donnees);
    auto etat = poste.appeler("base_etat");
    ASSERT_TRUE(etat);
    EXPECT_EQ((*etat)["incident"], incident);
    // Asked again within the same run, it is still there.
    EXPECT_EQ((*poste.appeler("base_etat"))["incident"], incident);
  }
  essai::PosteEssai apres(donnees);
  EXPECT_EQ(apres.appeler("base_etat")->dump(), R"({"durable":true,"incident":null})");
  EXPECT_EQ(ventes(apres.base()), "V-1");
}

}  // namespace

namespace {

// A till without a clock battery boots at the same instant every time: damaged starts in the same
// second each keep their own set-aside (and its journal), the earlier ones' unsynchronised sales
// included.
TEST(Reprise, DesMisesDeCoteDansLaMemeSecondeNeSeRemplacentPas) {
  essai::DossierTemporaire d;
  const std::vector<std::string> noms = {DE_COTE, DE_COTE + ".2", DE_COTE + ".3"};
  for (std::size_t i = 0; i < noms.size(); ++i) {
    essai::ecrire_fichier(d / poste::NOM_FICHIER_BASE, "base abîmée " + std::to_string(i));
    essai::ecrire_fichier(d / "poste.sqlite3-wal", "journal " + std::to_string(i));
    auto base = ouvrir(d.chemin());
    ASSERT_TRUE(base->incident());
    EXPECT_NE(base->incident()->find("mise de côté dans " + (d / noms[i]).string() + " :"), std::string::npos)
        << *base->incident();
  }
  for (std::size_t i = 0; i < noms.size(); ++i) {
    EXPECT_EQ(essai::lire_fichier(d / noms[i]), "base abîmée " + std::to_string(i)) << noms[i];
    EXPECT_EQ(essai::lire_fichier(d / (noms[i] + "-wal")), "journal " + std::to_string(i)) << noms[i];
  }
}

}  // namespace
