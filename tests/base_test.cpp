// The local database: opening, migrations, purge, set-aside and recovery, and the lock.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
using poste::sqlite::Connexion;

namespace {

// Fixed time given to ouvrir_base through horloge, so the set-aside name is known in advance: a
// damaged poste.sqlite3 becomes poste.sqlite3.illisible-1700000000. The tests can then read that
// path and compare whole incident sentences.
constexpr std::int64_t N = 1700000000;
std::int64_t horloge() { return N; }

// Both helpers read a single value from a connection the caller already holds, so they serve a
// directly opened base as well as the inside of an avec_base callback.
std::int64_t entier(Connexion& c, const std::string& sql) { return c.entier_scalaire(sql).value(); }
std::string texte(Connexion& c, const std::string& sql) { return c.texte_scalaire(sql).value(); }

// A healthy copy holding one pending sale whose reference names it.
void ecrire_copie(const fs::path& dossier_copies, const std::string& nom, const std::string& reference) {
  fs::create_directories(dossier_copies);
  // Opening a new file through ouvrir_connexion also builds the current schema, which is why the
  // insertion below needs no CREATE TABLE.
  auto c = poste::ouvrir_connexion(dossier_copies / nom).value();
  // The values follow the column order of ventes, with the state in fifth place. The reference is
  // pasted into the SQL text, so it must not contain a single quote.
  c.executer("INSERT INTO ventes VALUES ('" + reference +
             "', 'u', 'personnel', 't', 'en_attente', NULL, '{}', 't', 't')")
      .value();
  // Leaving WAL mode brings the journal's content into the main file and removes the -wal file, so
  // the copy is complete in the one file that bears its name.
  c.executer("PRAGMA journal_mode = DELETE").value();
}

// Joins the references of all the sales: one sale gives its own reference, two would give both
// with a comma between them. An empty table makes group_concat NULL, which is expected to read as
// an empty text.
std::string reference_unique(poste::Base& base) {
  return poste::avec_base(base, [](Connexion& c) -> poste::Resultat<std::string> {
           return texte(c, "SELECT group_concat(reference) FROM ventes");
         })
      .value();
}

TEST(OuvrirConnexion, FichierAbsentCreeLaBaseALaVersion5) {
  essai::DossierTemporaire d;
  auto c = poste::ouvrir_connexion(d / "poste.sqlite3");
  ASSERT_TRUE(c) << c.error().texte;
  EXPECT_EQ(entier(*c, "PRAGMA user_version"), 5);
  EXPECT_EQ(texte(*c, "PRAGMA journal_mode"), "wal");
  // synchronous and foreign_keys belong to the connection, not to the file, so they have to be set
  // at every opening; 2 is FULL. The WAL mode checked above is kept in the file itself.
  EXPECT_EQ(entier(*c, "PRAGMA synchronous"), 2);
  EXPECT_EQ(entier(*c, "PRAGMA foreign_keys"), 1);
  // sqlite_master lists indexes as well as tables, so ventes_historique counts here too. A single
  // missing object would give 6.
  EXPECT_EQ(entier(*c, "SELECT count(*) FROM sqlite_master WHERE name IN "
                       "('ventes','ventes_portee','instantanes','reglages_poste','caissiers','ventes_historique',"
                       "'sequence_copies')"),
            7);
}

TEST(OuvrirConnexion, MigrationsManquantesSeulementEtVentesIntactes) {
  essai::DossierTemporaire d;
  {
    // Connexion::ouvrir runs no migration, so an old schema can be laid down by hand. The block
    // closes this connection before the station's own opening takes the file.
    auto c = Connexion::ouvrir(d / "poste.sqlite3", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE).value();
    c.executer(
         "CREATE TABLE ventes (reference TEXT PRIMARY KEY, user_id TEXT NOT NULL, espace TEXT NOT NULL, cree_le TEXT "
         "NOT NULL, statut TEXT NOT NULL, numero_definitif TEXT, vente_json TEXT NOT NULL, enregistree_le TEXT NOT "
         "NULL, maj_le TEXT NOT NULL);"
         "CREATE TABLE instantanes (user_id TEXT NOT NULL, cle TEXT NOT NULL, contenu_json TEXT NOT NULL, "
         "enregistre_le TEXT NOT NULL, PRIMARY KEY (user_id, cle));"
         "INSERT INTO ventes VALUES ('r1','u','e','t','en_attente',NULL,'{\"a\":1}','t','t');"
         "PRAGMA user_version = 1;")
        .value();
  }
  auto c = poste::ouvrir_connexion(d / "poste.sqlite3").value();
  EXPECT_EQ(entier(c, "PRAGMA user_version"), 5);
  EXPECT_EQ(texte(c, "SELECT vente_json FROM ventes WHERE reference = 'r1'"), "{\"a\":1}");
  // Neither table was in the hand-made schema, so finding both shows that the migrations after
  // version 1 ran; r1 reading back unchanged shows that ventes was not rebuilt on the way.
  EXPECT_EQ(entier(c, "SELECT count(*) FROM sqlite_master WHERE name IN ('reglages_poste','caissiers')"), 2);
}

// A station already at schema version 3 gains the history's index and the copies' numbering,
// and keeps its sales.
TEST(OuvrirConnexion, UneBaseEnVersion3GagneLIndexDeLHistorique) {
  essai::DossierTemporaire d;
  {
    auto c = poste::ouvrir_connexion(d / "poste.sqlite3").value();
    // Takes a current base back to version 3 by dropping what the later migrations add.
    // user_version has to go down with them, since the migrations to run are chosen from it.
    c.executer("DROP INDEX ventes_historique; DROP TABLE sequence_copies; PRAGMA user_version = 3;"
               "INSERT INTO ventes VALUES ('r1','u','e','t','synchronisee','N-1','{}','t','t');")
        .value();
  }
  auto c = poste::ouvrir_connexion(d / "poste.sqlite3").value();
  EXPECT_EQ(entier(c, "PRAGMA user_version"), 5);
  EXPECT_EQ(entier(c, "SELECT count(*) FROM sqlite_master WHERE name IN ('ventes_historique', 'sequence_copies')"), 2);
  EXPECT_EQ(texte(c, "SELECT numero_definitif FROM ventes WHERE reference = 'r1'"), "N-1");
}

TEST(OuvrirConnexion, VersionPlusRecenteNeMigreRien) {
  essai::DossierTemporaire d;
  {
    auto c = poste::ouvrir_connexion(d / "poste.sqlite3").value();
    // With user_version above 5, opening must leave the schema alone: the dropped table stays
    // absent and the number stays 7 instead of being brought back to 5.
    c.executer("DROP TABLE caissiers; PRAGMA user_version = 7;").value();
  }
  auto c = poste::ouvrir_connexion(d / "poste.sqlite3");
  ASSERT_TRUE(c);
  EXPECT_EQ(entier(*c, "PRAGMA user_version"), 7);
  EXPECT_EQ(entier(*c, "SELECT count(*) FROM sqlite_master WHERE name = 'caissiers'"), 0);
}

TEST(OuvrirConnexion, PurgeLesSeulesVentesSynchroniseesDePlusDe30Jours) {
  essai::DossierTemporaire d;
  const auto chemin = d / "poste.sqlite3";
  {
    // The purge happens at opening. The rows are added after this first one, so only the second
    // opening below can remove them.
    auto c = poste::ouvrir_connexion(chemin).value();
    struct {
      const char* reference;
      const char* statut;
      // Age given to maj_le: 31 becomes the modifier '-31 days'. The two synchronised sales stand
      // on either side of the 30-day limit, while the other states are three times as old and must
      // still stay.
      int jours;
    } lignes[] = {{"sync31", "synchronisee", 31}, {"sync29", "synchronisee", 29}, {"att90", "en_attente", 90},
                  {"ref90", "refusee", 90},       {"ret90", "retiree", 90}};
    for (auto l : lignes) {
      // The dates are counted from SQLite's own 'now', not from horloge, because ouvrir_connexion
      // takes no clock.
      auto r = c.preparer(
                    "INSERT INTO ventes VALUES (?1, 'u', 'e', 't', ?2, NULL, '{}', 't', "
                    "strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ?3))")
                   .value();
      r.lier(1, l.reference).lier(2, l.statut).lier(3, "-" + std::to_string(l.jours) + " days");
      r.executer().value();
    }
  }
  auto c = poste::ouvrir_connexion(chemin).value();
  EXPECT_EQ(texte(c, "SELECT group_concat(reference, ',') FROM (SELECT reference FROM ventes ORDER BY reference)"),
            "att90,ref90,ret90,sync29");
}

TEST(Copies, ListeTrieeEtCopieSaineSauteLesCopiesAbimees) {
  essai::DossierTemporaire d;
  const auto copies = d / "copies";
  // The folder does not exist yet: no copies and no healthy copy, rather than an error.
  EXPECT_TRUE(poste::lister_copies(copies).empty());
  EXPECT_FALSE(poste::copie_saine(copies));

  ecrire_copie(copies, "poste-20261201-100000.sqlite3", "ancienne");
  ecrire_copie(copies, "poste-20261202-100000.sqlite3", "seconde");
  // The damaged file has the latest date among the real copies, so it heads the list and
  // copie_saine has to pass over it to reach the one of 20261202.
  essai::ecrire_fichier(copies / "poste-20261203-100000.sqlite3", "abîmée");
  essai::ecrire_fichier(copies / "notes.txt", "à garder");
  // Neither name is that of a finished copy, so both stay out of the list. The .tmp file has the
  // latest date of all and would come first if its ending were ignored.
  essai::ecrire_fichier(copies / "poste-20261204-100000.sqlite3.tmp", "à garder");

  auto liste = poste::lister_copies(copies);
  ASSERT_EQ(liste.size(), 3u);
  EXPECT_EQ(liste[0].nom, "poste-20261203-100000.sqlite3");
  // taille is in bytes, not letters: the word has 6 letters but 8 bytes in UTF-8, where î and é
  // take two each.
  EXPECT_EQ(liste[0].taille, std::string("abîmée").size());
  EXPECT_EQ(liste[2].nom, "poste-20261201-100000.sqlite3");

  auto saine = poste::copie_saine(copies);
  ASSERT_TRUE(saine);
  EXPECT_EQ(saine->filename(), "poste-20261202-100000.sqlite3");
  // Looking for a healthy copy deletes nothing, neither the damaged copy nor files of other kinds.
  EXPECT_TRUE(fs::exists(copies / "poste-20261203-100000.sqlite3"));
  EXPECT_TRUE(fs::exists(copies / "notes.txt"));
}

TEST(OuvrirBase, OuvertureNette) {
  essai::DossierTemporaire d;
  auto base = poste::ouvrir_base(d.chemin(), horloge);
  EXPECT_FALSE(base->incident());
  auto etat = base->etat();
  EXPECT_TRUE(etat.durable);
  EXPECT_EQ(etat.en_json().dump(), R"({"durable":true,"incident":null})");
}

TEST(OuvrirBase, FichierIllisibleMisDeCoteSansCopie) {
  essai::DossierTemporaire d;
  // Plain text where SQLite expects its header gives SQLITE_NOTADB, one of the codes for which
  // base_abimee allows the file to be moved.
  essai::ecrire_fichier(d / "poste.sqlite3", "ceci est un texte, pas une base");

  auto base = poste::ouvrir_base(d.chemin(), horloge);
  const auto de_cote = d / "poste.sqlite3.illisible-1700000000";
  EXPECT_EQ(essai::lire_fichier(de_cote), "ceci est un texte, pas une base");
  ASSERT_TRUE(base->incident());
  EXPECT_EQ(*base->incident(),
            "La base locale était illisible (file is not a database). Elle a été mise de côté dans " +
                de_cote.string() + " : si des ventes n'avaient pas été synchronisées, contactez le support.");
  // An incident does not put the station out of service: a new, empty base has taken the place of
  // the damaged file, so durable is true and no sale is found.
  EXPECT_TRUE(base->etat().durable);
  EXPECT_EQ(reference_unique(*base), "");
}

TEST(OuvrirBase, JournalDUneBaseAbimeeMisDeCoteSousLeMemeNumero) {
  essai::DossierTemporaire d;
  const auto chemin = d / "poste.sqlite3";
  // Another holder keeps the journal alive, as a program that still has the file open would.
  auto autre = poste::ouvrir_connexion(chemin).value();
  // The TRUNCATE checkpoint moves row 'a' into the main file and empties the journal. With
  // automatic checkpoints off, row 'b' then stays in the -wal file, which therefore holds data
  // found nowhere else.
  autre.executer("INSERT INTO instantanes VALUES ('u', 'a', '{}', 't'); PRAGMA wal_checkpoint(TRUNCATE);"
                 "PRAGMA wal_autocheckpoint = 0; INSERT INTO instantanes VALUES ('u', 'b', '{}', 't')")
      .value();
  const auto journal = essai::lire_fichier(d / "poste.sqlite3-wal");
  ASSERT_FALSE(journal.empty());
  // Empties the file in place instead of deleting it, so the other connection still holds this
  // same file and its -wal and -shm remain beside it.
  std::filesystem::resize_file(chemin, 0);
  essai::ecrire_fichier(chemin, "plus une base");

  auto base = poste::ouvrir_base(d.chemin(), horloge);
  ASSERT_TRUE(base->incident());
  // The suffix goes before -wal and -shm, so the three set-aside files still match by name, as
  // SQLite needs in order to find the journal of a base.
  EXPECT_EQ(essai::lire_fichier(d / "poste.sqlite3.illisible-1700000000-wal"), journal);
  EXPECT_TRUE(fs::exists(d / "poste.sqlite3.illisible-1700000000-shm"));
  // The new base starts empty instead of replaying the old journal.
  auto vide = poste::avec_base(*base, [](Connexion& c) -> poste::Resultat<std::int64_t> {
    return entier(c, "SELECT count(*) FROM instantanes");
  });
  EXPECT_EQ(vide.value(), 0);
}

TEST(OuvrirBase, RepriseDeLaDerniereCopieSaine) {
  essai::DossierTemporaire d;
  ecrire_copie(d / "copies", "poste-20261201-100000.sqlite3", "ancienne");
  ecrire_copie(d / "copies", "poste-20261202-100000.sqlite3", "seconde");
  // The latest name but a damaged file, so recovery must go down to 20261202 and stop there,
  // without reaching 'ancienne'.
  essai::ecrire_fichier(d / "copies" / "poste-20261203-100000.sqlite3", "abîmée");
  essai::ecrire_fichier(d / "poste.sqlite3", "illisible");

  auto base = poste::ouvrir_base(d.chemin(), horloge);
  ASSERT_TRUE(base->incident());
  const std::string attendu_debut = "La base locale était illisible (file is not a database). Elle a été mise de côté dans " +
                                    (d / "poste.sqlite3.illisible-1700000000").string();
  // Only the beginning is compared here; the sentence goes on with the recovery, which is looked
  // for separately below.
  EXPECT_EQ(base->incident()->substr(0, attendu_debut.size()), attendu_debut);
  EXPECT_NE(base->incident()->find(" Le poste a repris sa dernière copie automatique saine "
                                   "(poste-20261202-100000.sqlite3) : une vente encaissée après cette copie a pu "
                                   "ne pas être reprise."),
            std::string::npos)
      << *base->incident();
  EXPECT_EQ(reference_unique(*base), "seconde");
  // The copy itself stays for a later recovery.
  EXPECT_TRUE(fs::exists(d / "copies" / "poste-20261202-100000.sqlite3"));
}

TEST(OuvrirBase, RenommageImpossibleLaisseLeFichierEtTourneSansBase) {
  essai::DossierTemporaire d;
  essai::ecrire_fichier(d / "poste.sqlite3", "illisible");
  // Every set-aside name of that second taken (folders, which no rename replaces, even as root):
  // nothing can move.
  fs::create_directories(d / "poste.sqlite3.illisible-1700000000" / "occupe");
  // The first name carries no rank, so the ranks start at 2: illisible-1700000000, then .2, up to
  // .100. The inner folder 'occupe' keeps each one from being empty, since a rename may replace an
  // empty folder.
  for (int rang = 2; rang <= 100; ++rang) {
    fs::create_directories(d / fmt::format("poste.sqlite3.illisible-1700000000.{}", rang) / "occupe");
  }
  // A healthy copy is at hand, yet it must not be used: with the damaged file stuck in place,
  // restoring would write over it.
  ecrire_copie(d / "copies", "poste-20261202-100000.sqlite3", "seconde");

  auto base = poste::ouvrir_base(d.chemin(), horloge);
  EXPECT_EQ(base->incident(), "La base locale est illisible (file is not a database).");
  EXPECT_EQ(essai::lire_fichier(d / "poste.sqlite3"), "illisible");
  EXPECT_EQ(base->etat().en_json().dump(),
            R"({"durable":false,"incident":"La base locale est illisible (file is not a database)."})");
  // Without an open base, avec_base gives a fixed message instead of the callback's 1, so callers
  // get an ordinary error to show.
  auto r = poste::avec_base(*base, [](Connexion&) -> poste::Resultat<int> { return 1; });
  EXPECT_EQ(r.error(), "Base locale indisponible sur ce poste.");
}

TEST(AvecBase, UneExceptionCasseLeVerrouPourToujours) {
  essai::DossierTemporaire d;
  auto base = poste::ouvrir_base(d.chemin(), horloge);
  // The exception does not leave avec_base: it comes back as an error that contains its text.
  auto echoue = poste::avec_base(*base, [](Connexion&) -> poste::Resultat<int> { throw std::runtime_error("boum"); });
  ASSERT_FALSE(echoue);
  EXPECT_NE(echoue.error().find("boum"), std::string::npos);
  // Two calls, because the first refusal must not clear the broken state and let the second one
  // through.
  for (int i = 0; i < 2; ++i) {
    auto r = poste::avec_base(*base, [](Connexion&) -> poste::Resultat<int> { return 1; });
    EXPECT_EQ(r.error(), "Base locale verrouillée par une erreur précédente.");
  }
  EXPECT_FALSE(base->etat().durable);
}

TEST(AvecBase, ErreurSqliteAuTexteParDefautEtConcurrenceSerialisee) {
  essai::DossierTemporaire d;
  auto base = poste::ouvrir_base(d.chemin(), horloge);
  auto r = poste::avec_base(*base, [](Connexion& c) -> poste::Resultat<int> {
    // Only reference is given, so the insertion fails on the required user_id. message_sqlite puts
    // "Base locale : " before SQLite's own text.
    if (auto e = c.executer("INSERT INTO ventes (reference) VALUES ('x')"); !e) {
      return poste::echec(poste::message_sqlite(e.error()));
    }
    return 1;
  });
  EXPECT_EQ(r.error(), "Base locale : NOT NULL constraint failed: ventes.user_id");

  // Atomic so that the counters stay reliable even if the lock did not keep the two threads apart,
  // which is the very thing being measured.
  std::atomic<int> dedans{0}, chevauchements{0};
  auto travail = [&] {
    for (int i = 0; i < 50; ++i) {
      (void)poste::avec_base(*base, [&](Connexion&) -> poste::Resultat<int> {
        // fetch_add returns the count before the addition: 0 when this thread is alone inside, 1
        // when the other is there too. The yield that follows gives the other thread a chance to
        // enter.
        if (dedans.fetch_add(1) != 0) chevauchements++;
        std::this_thread::yield();
        dedans.fetch_sub(1);
        return 0;
      });
    }
  };
  std::thread a(travail), b(travail);
  a.join();
  b.join();
  EXPECT_EQ(chevauchements.load(), 0);
}

TEST(PosteCommande, BaseEtatApresRemplacementParDuTexte) {
  essai::DossierTemporaire racine;
  // Each call is a separate run of the program, so the second run learns of the first only through
  // the files under racine.
  auto premier = essai::lancer_poste_commande(racine.chemin(), {"base_etat"});
  EXPECT_EQ(premier.sortie, "{\"durable\":true,\"incident\":null}\n");
  const auto fichier = racine / "data/quillmark.poste/poste.sqlite3";
  {
    // Opened read-only and without migrations, so the version found is the one the command wrote.
    // The block closes the file before it is overwritten.
    auto c = Connexion::ouvrir(fichier, SQLITE_OPEN_READONLY).value();
    EXPECT_EQ(entier(c, "PRAGMA user_version"), 5);
  }
  essai::ecrire_fichier(fichier, "plus une base");
  auto second = essai::lancer_poste_commande(racine.chemin(), {"base_etat"});
  EXPECT_EQ(second.code, 0);
  auto j = poste::Json::parse(second.sortie);
  EXPECT_TRUE(j["durable"].get<bool>());
  // The number after the dash comes from the command's run, not from N, so only the fixed part of
  // the name is looked for.
  EXPECT_NE(j["incident"].get<std::string>().find("poste.sqlite3.illisible-"), std::string::npos);
}

}  // namespace

namespace {

// The till's state is answered on the main thread while a copy (or any command) holds the lock:
// a copy of a large base must not freeze the windows.
TEST(AvecBase, EtatSansAttendreLeVerrou) {
  essai::DossierTemporaire d;
  auto base = poste::ouvrir_base(d.chemin(), horloge);
  // tenu tells that the callback is running with the lock held, and lacher lets it finish. Waiting
  // for tenu first ensures that etat and incident_dit are called while the lock is taken.
  std::promise<void> tenu, lacher;
  std::thread copie([&] {
    (void)poste::avec_base(*base, [&](Connexion&) -> poste::Resultat<int> {
      tenu.set_value();
      lacher.get_future().wait();
      return 0;
    });
  });
  tenu.get_future().wait();
  // Asked from other threads, so that a call that blocks runs into the time limit while this
  // thread can still release the lock.
  auto etat = std::async(std::launch::async, [&] { return base->etat(); });
  auto dit = std::async(std::launch::async, [&] { base->incident_dit(); });
  // Only a guard against a hang: the answers need nothing from the holder.
  const bool repondu = etat.wait_for(std::chrono::seconds(30)) == std::future_status::ready &&
                       dit.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // Release and join come before the assertion: ASSERT_TRUE leaves the test at once on failure,
  // and destroying a thread that is still joinable would end the whole process.
  lacher.set_value();
  copie.join();
  ASSERT_TRUE(repondu);
  EXPECT_TRUE(etat.get().durable);
}

// A base that could not be opened and stays where it is: each cause in its own French sentence
// with SQLite's text, a full disk called full; only a damaged file or one that is not a database
// may be set aside.
TEST(OuvrirBase, PhrasesDUneBaseLaisseeEnPlace) {
  struct Cas {
    int code;
    // Whether the disk is full, told apart from the code: SQLITE_IOERR gives the full-disk
    // sentence with true and the reading sentence with false, while SQLITE_FULL gives the former
    // even with false.
    bool plein;
    const char* texte;
    // The expected answer of base_abimee. SQLITE_ERROR shares the "illisible" sentence with the
    // two damaged cases but is false here, so the sentence alone does not tell whether the file
    // may be moved.
    bool abimee;
    std::string phrase;
  };
  const std::vector<Cas> cas = {
      {SQLITE_BUSY, false, "database is locked", false,
       "La base locale est tenue par un autre programme et reste en place (database is locked). Fermez ce programme, "
       "puis redémarrez le poste."},
      {SQLITE_LOCKED, false, "database table is locked", false,
       "La base locale est tenue par un autre programme et reste en place (database table is locked). Fermez ce "
       "programme, puis redémarrez le poste."},
      {SQLITE_FULL, false, "database or disk is full", false,
       "Le disque du poste est plein : la base locale n'a pas pu s'ouvrir et reste en place (database or disk is "
       "full). Libérez de la place, puis redémarrez le poste."},
      {SQLITE_IOERR, true, "disk I/O error", false,
       "Le disque du poste est plein : la base locale n'a pas pu s'ouvrir et reste en place (disk I/O error). "
       "Libérez de la place, puis redémarrez le poste."},
      {SQLITE_IOERR, false, "disk I/O error", false,
       "La base locale n'a pas pu être lue sur le disque et reste en place (disk I/O error). Redémarrez le poste ; "
       "si cela se répète, contactez le support."},
      {SQLITE_READONLY, false, "attempt to write a readonly database", false,
       "La base locale est inaccessible et reste en place (attempt to write a readonly database). Vérifiez les "
       "droits sur le dossier du poste, puis redémarrez le poste."},
      {SQLITE_CANTOPEN, false, "unable to open database file", false,
       "La base locale est inaccessible et reste en place (unable to open database file). Vérifiez les droits sur "
       "le dossier du poste, puis redémarrez le poste."},
      {SQLITE_ERROR, false, "table ventes already exists", false,
       "La base locale est illisible (table ventes already exists)."},
      {SQLITE_NOTADB, false, "file is not a database", true, "La base locale est illisible (file is not a database)."},
      {SQLITE_CORRUPT, false, "database disk image is malformed", true,
       "La base locale est illisible (database disk image is malformed)."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.texte);
    const poste::sqlite::ErreurSqlite e{c.code, c.texte};
    EXPECT_EQ(poste::base_abimee(e), c.abimee);
    EXPECT_EQ(poste::message_ouverture(e, c.plein), c.phrase);
  }
  // During a run too, a full disk is called full.
  EXPECT_EQ(poste::message_sqlite({SQLITE_FULL, "database or disk is full"}),
            "Base locale : le disque du poste est plein, rien n'a été enregistré (database or disk is full)");
}

}  // namespace
