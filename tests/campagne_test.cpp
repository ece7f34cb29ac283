// The crash campaign: the station is killed (SIGKILL) at a random moment while it queues sales,
// takes copies, recovers a damaged base at start-up, imports a station backup, marks sales
// synchronised, starts while another program holds the base's write lock for a random time
// (around the busy timeout), or recovers and copies with a clock that stands still on a second an
// earlier boot already used; after each kill the folder is opened as the next start would open
// it. That start must find every confirmed sale (one whose command had answered) exactly once,
// every confirmed mark, files that pass integrity_check, no broken file under a copy's name, an
// earlier set-aside untouched and, after a damaged file, an incident for the cashier (and none
// after a base that was only busy).
//
// QUILLMARK_CAMPAGNE_ARRETS sets the number of kills (default: a short run, for the tests);
// scripts/campagne.sh runs the long one. The report line starts with "campagne :".
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
using poste::Json;
using essai::vente_en_file;
using poste::sqlite::Connexion;

namespace {

const std::string CAISSIER = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr int EN_ATTENTE = 20;
constexpr int SYNCHRONISEES = 1500;  // enough for a copy or a recovery to take a while

enum class Moment { Ventes, Copies, Reprise, Import, Marques, Occupee, HorlogeFigee };
constexpr Moment MOMENTS[] = {Moment::Ventes,  Moment::Copies,  Moment::Reprise,     Moment::Import,
                              Moment::Marques, Moment::Occupee, Moment::HorlogeFigee};
// The second a till without a clock battery boots at, every time: the one of the model's copy.
constexpr std::int64_t SECONDE_FIGEE = 1765688400;
const std::string DE_COTE_ANTERIEUR = "poste.sqlite3.illisible-1765688400";
const std::string CONTENU_ANTERIEUR = "base d'un démarrage antérieur, ventes non synchronisées";
constexpr auto ATTENTE_DE_L_AUTRE_PROGRAMME = std::chrono::milliseconds(7000);

const char* nom(Moment m) {
  switch (m) {
    case Moment::Ventes: return "ventes";
    case Moment::Copies: return "copies";
    case Moment::Reprise: return "reprise";
    case Moment::Import: return "import";
    case Moment::Marques: return "marques";
    case Moment::Occupee: return "base occupée";
    case Moment::HorlogeFigee: return "horloge figée";
  }
  return "";
}

// Longest wait before the kill: about the time the moment's work takes, so kills land inside it.
std::chrono::microseconds fenetre(Moment m) {
  switch (m) {
    case Moment::Reprise: return std::chrono::milliseconds(40);
    case Moment::HorlogeFigee: return std::chrono::milliseconds(200);
    case Moment::Occupee: return std::chrono::milliseconds(8000);
    case Moment::Copies: return std::chrono::milliseconds(300);
    default: return std::chrono::milliseconds(150);
  }
}

Json portee() { return Json{{"userId", CAISSIER}, {"espace", "personnel"}}; }


std::string en_attente(int i) { return fmt::format("P-{:02}", i); }

// The data folder every round starts from: pending sales, a month of synchronised ones, and one
// healthy copy holding them all.
fs::path modele(const fs::path& racine) {
  const auto donnees = racine / "modele";
  fs::create_directories(donnees);
  auto c = poste::ouvrir_connexion(donnees / poste::NOM_FICHIER_BASE).value();
  auto t = poste::sqlite::Transaction::commencer(c).value();
  const std::string lignes(500, 'l');
  for (int i = 0; i < EN_ATTENTE + SYNCHRONISEES; ++i) {
    const bool attente = i < EN_ATTENTE;
    auto q = c.preparer(
                  "INSERT INTO ventes (reference, user_id, espace, cree_le, statut, numero_definitif, vente_json, "
                  "enregistree_le, maj_le) VALUES (?1, ?2, 'personnel', '2026-12-14T05:00:00.000Z', ?3, ?4, ?5, "
                  "'2026-12-14T05:00:00.000Z', strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))")
                 .value();
    const std::string reference = attente ? en_attente(i) : fmt::format("S-{:05}", i);
    auto v = vente_en_file(reference);
    v["note"] = lignes;
    q.lier(1, std::string_view(reference)).lier(2, std::string_view(CAISSIER));
    q.lier(3, attente ? "en_attente" : "synchronisee");
    q.lier_ou_nul(4, attente ? std::nullopt : std::optional<std::string>("T-" + reference));
    q.lier(5, v.dump());
    q.executer().value();
  }
  t.valider().value();
  poste::creer_copie(c, donnees / poste::NOM_DOSSIER_COPIES, 1765688400).value();
  return donnees;
}

// What the killed process reported as done: one line per confirmed sale ("C ref") or mark ("S ref").
struct Confirmations {
  std::set<std::string> ventes;
  std::set<std::string> marques;
};

Confirmations lire_confirmations(int fd) {
  std::string tout;
  char tampon[4096];
  for (ssize_t n; (n = ::read(fd, tampon, sizeof tampon)) > 0;) tout.append(tampon, static_cast<std::size_t>(n));
  Confirmations c;
  std::istringstream lignes(tout);
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.starts_with("C ")) c.ventes.insert(ligne.substr(2));
    if (ligne.starts_with("S ")) c.marques.insert(ligne.substr(2));
  }
  return c;
}

void confirmer(int fd, char genre, const std::string& reference) {
  const std::string ligne = fmt::format("{} {}\n", genre, reference);
  (void)!::write(fd, ligne.data(), ligne.size());
}

// The station's work for one moment, in the child, until it is killed.
[[noreturn]] void travailler(Moment moment, const fs::path& donnees, int fd, int tour) {
  std::function<std::int64_t()> horloge;
  if (moment == Moment::HorlogeFigee) horloge = [] { return SECONDE_FIGEE; };
  essai::PosteEssai poste(donnees, horloge);  // the start-up itself: the recovery of Moment::Reprise
  for (int i = 0;; ++i) {
    if (moment == Moment::Import) {
      Json entrees = Json::array();
      std::vector<std::string> lot;
      for (int k = 0; k < 20; ++k) {
        lot.push_back(fmt::format("I-{}-{}-{}", tour, i, k));
        entrees.push_back(Json{{"userId", CAISSIER}, {"espace", "personnel"}, {"statut", "en_attente"},
                               {"vente", vente_en_file(lot.back())}});
      }
      const Json doc{{"exporteLe", "20261214-050000"}, {"format", "quillmark-poste"}, {"poste", "0.1.15"},
                     {"reglages", Json::object()}, {"ventes", entrees}, {"version", 1}};
      if (poste.appeler("poste_sauvegarde_importer", {{"contenu", doc.dump()}})) {
        for (const auto& r : lot) confirmer(fd, 'C', r);
      }
    } else if (moment == Moment::Marques && i < EN_ATTENTE) {
      const auto r = en_attente(i);
      if (poste.appeler("file_synchronisee", {{"portee", portee()}, {"reference", r}, {"numeroDefinitif", "T-" + r}})) {
        confirmer(fd, 'S', r);
      }
    } else {
      const auto r = fmt::format("V-{}-{}", tour, i);
      if (poste.appeler("file_ajouter", {{"portee", portee()}, {"vente", vente_en_file(r)}})) confirmer(fd, 'C', r);
      if (moment == Moment::Copies) (void)poste.appeler("poste_copie_creer");
      if (moment == Moment::HorlogeFigee) {
        (void)poste::avec_base(poste.base(), [&](Connexion& c) {
          return poste::creer_copie(c, donnees / poste::NOM_DOSSIER_COPIES, SECONDE_FIGEE);
        });
      }
    }
  }
}

// A plain SQLite program holding the write lock for `duree`, then idle until it is killed;
// returns once it holds the lock.
pid_t tenir_la_base(const fs::path& base, std::chrono::milliseconds duree) {
  int tube[2];
  if (::pipe(tube) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(tube[0]);
    auto c = Connexion::ouvrir(base, SQLITE_OPEN_READWRITE);
    if (c) (void)c->executer("BEGIN IMMEDIATE");
    (void)!::write(tube[1], "x", 1);
    // The hold itself is the fault: a length of time is what another program takes.
    std::this_thread::sleep_for(duree);
    if (c) (void)c->executer("ROLLBACK");
    for (;;) ::pause();
  }
  ::close(tube[1]);
  char x;
  (void)!::read(tube[0], &x, 1);
  ::close(tube[0]);
  return pid;
}

struct Bilan {
  std::map<Moment, int> arrets;
  int sorties_inattendues = 0;
  int reprises_interrompues = 0;
  long confirmees = 0, retrouvees = 0, perdues = 0, en_double = 0;
  long marques_confirmees = 0, marques_perdues = 0;
  int fichiers_abimes = 0;
  int incidents_non_dits = 0;
  int incidents_inattendus = 0;
  int mises_de_cote_perdues = 0;
  std::vector<std::string> details;
};

bool integre(const fs::path& fichier) {
  auto c = Connexion::ouvrir(fichier, SQLITE_OPEN_READONLY);
  if (!c) return false;
  auto v = c->texte_scalaire("PRAGMA integrity_check");
  auto tables = c->entier_scalaire("SELECT count(*) FROM sqlite_master WHERE name = 'ventes'");
  return v && *v == "ok" && tables && *tables == 1;
}

// The next start after the kill, and what it must find.
void verifier(Moment moment, const fs::path& donnees, const Confirmations& confirme, Bilan& b, int tour) {
  if (fs::exists(donnees / "poste.sqlite3.reprise")) ++b.reprises_interrompues;
  auto base = poste::ouvrir_base(donnees);
  const bool incident = base->incident().has_value();
  const bool abimee = moment == Moment::Reprise || moment == Moment::HorlogeFigee;
  if (moment == Moment::HorlogeFigee && essai::lire_fichier(donnees / DE_COTE_ANTERIEUR) != CONTENU_ANTERIEUR) {
    ++b.mises_de_cote_perdues;
    b.details.push_back(fmt::format("tour {} : mise de côté antérieure remplacée", tour));
  }
  if (abimee && !incident) {
    ++b.incidents_non_dits;
    b.details.push_back(fmt::format("tour {} : reprise sans incident", tour));
  }
  if (!abimee && incident) {
    ++b.incidents_inattendus;
    b.details.push_back(fmt::format("tour {} ({}) : {}", tour, nom(moment), *base->incident()));
  }
  auto lu = poste::avec_base(*base, [&](Connexion& c) -> poste::Resultat<void> {
    auto integrite = c.texte_scalaire("PRAGMA integrity_check");
    if (!integrite || *integrite != "ok") {
      ++b.fichiers_abimes;
      b.details.push_back(fmt::format("tour {} : poste.sqlite3 abîmé", tour));
    }
    std::set<std::string> attendues = confirme.ventes;
    for (int i = 0; i < EN_ATTENTE; ++i) attendues.insert(en_attente(i));  // in the copy and the base
    for (const auto& r : attendues) {
      auto q = c.preparer("SELECT count(*), max(statut), max(numero_definitif) FROM ventes WHERE reference = ?1").value();
      q.lier(1, std::string_view(r));
      (void)q.pas();
      const auto n = q.entier(0);
      ++b.confirmees;
      if (n == 0) {
        ++b.perdues;
        b.details.push_back(fmt::format("tour {} ({}) : vente {} perdue", tour, nom(moment), r));
      }
      if (n >= 1) ++b.retrouvees;
      if (n > 1) ++b.en_double;
      if (confirme.marques.contains(r)) {
        ++b.marques_confirmees;
        if (q.texte(1) != "synchronisee" || q.texte(2) != "T-" + r) {
          ++b.marques_perdues;
          b.details.push_back(fmt::format("tour {} : marque de {} perdue", tour, r));
        }
      }
    }
    return {};
  });
  if (!lu) b.details.push_back(fmt::format("tour {} : base illisible après l'arrêt : {}", tour, lu.error()));
  for (const auto& copie : poste::lister_copies(donnees / poste::NOM_DOSSIER_COPIES)) {
    if (!integre(donnees / poste::NOM_DOSSIER_COPIES / copie.nom)) {
      ++b.fichiers_abimes;
      b.details.push_back(fmt::format("tour {} : copie {} abîmée", tour, copie.nom));
    }
  }
}

int nombre_d_arrets() {
  const char* v = std::getenv("QUILLMARK_CAMPAGNE_ARRETS");
  return v ? std::max(1, std::atoi(v)) : 25;
}

TEST(Campagne, AucuneVentePerdueNiDoubleNiFichierAbimeApresUnArret) {
  essai::DossierTemporaire racine;
  const auto source = modele(racine.chemin());
  std::mt19937 alea(std::random_device{}());
  Bilan b;
  const int arrets = nombre_d_arrets();
  for (int tour = 0; tour < arrets; ++tour) {
    const Moment moment = MOMENTS[tour % std::size(MOMENTS)];
    const auto donnees = racine / fmt::format("tour-{}", tour);
    fs::copy(source, donnees, fs::copy_options::recursive);
    if (moment == Moment::Reprise || moment == Moment::HorlogeFigee) {
      essai::ecrire_fichier(donnees / poste::NOM_FICHIER_BASE, "abîmée par le disque");
    }
    if (moment == Moment::HorlogeFigee) essai::ecrire_fichier(donnees / DE_COTE_ANTERIEUR, CONTENU_ANTERIEUR);
    // Another program holding the base's write lock from before the start, for a random time.
    std::optional<pid_t> autre;
    if (moment == Moment::Occupee) {
      std::uniform_int_distribution<long> tenue(0, ATTENTE_DE_L_AUTRE_PROGRAMME.count());
      autre = tenir_la_base(donnees / poste::NOM_FICHIER_BASE, std::chrono::milliseconds(tenue(alea)));
    }

    int tube[2];
    ASSERT_EQ(::pipe(tube), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(tube[0]);
      travailler(moment, donnees, tube[1], tour);
    }
    ::close(tube[1]);
    std::uniform_int_distribution<long> attente(0, fenetre(moment).count());
    std::this_thread::sleep_for(std::chrono::microseconds(attente(alea)));  // the kill's random moment
    ::kill(pid, SIGKILL);
    int statut = 0;
    ::waitpid(pid, &statut, 0);
    if (autre) {
      ::kill(*autre, SIGKILL);
      ::waitpid(*autre, nullptr, 0);
    }
    if (!WIFSIGNALED(statut) || WTERMSIG(statut) != SIGKILL) ++b.sorties_inattendues;
    const auto confirme = lire_confirmations(tube[0]);
    ::close(tube[0]);
    ++b.arrets[moment];

    verifier(moment, donnees, confirme, b, tour);
    fs::remove_all(donnees);
  }

  std::string par_moment;
  for (auto m : MOMENTS) par_moment += fmt::format("{}{} {}", par_moment.empty() ? "" : ", ", nom(m), b.arrets[m]);
  std::cout << fmt::format(
                   "campagne : {} arrêts ({}) ; reprises interrompues {} ; ventes confirmées {}, retrouvées {}, "
                   "perdues {}, en double {} ; marques confirmées {}, perdues {} ; fichiers en échec "
                   "d'integrity_check {} ; démarrages après un fichier abîmé sans incident {} ; incidents inattendus {} ; "
                   "mises de côté antérieures perdues {}",
                   arrets, par_moment, b.reprises_interrompues, b.confirmees, b.retrouvees, b.perdues, b.en_double,
                   b.marques_confirmees, b.marques_perdues, b.fichiers_abimes, b.incidents_non_dits,
                   b.incidents_inattendus, b.mises_de_cote_perdues)
            << std::endl;
  for (const auto& d : b.details) ADD_FAILURE() << d;
  EXPECT_EQ(b.sorties_inattendues, 0);
  EXPECT_EQ(b.perdues + b.en_double + b.marques_perdues, 0);
  EXPECT_EQ(b.fichiers_abimes + b.incidents_non_dits + b.incidents_inattendus + b.mises_de_cote_perdues, 0);
}

}  // namespace
