// The data folder among other programs: another program holding the base's write lock past the
// busy timeout, several station processes starting at once on a new folder, a second process
// beside a running station, and who may read the folder's files.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "base/base.hpp"
#include "base/copies.hpp"
#include "support/poste_essai.hpp"

namespace fs = std::filesystem;
using poste::Json;
using poste::sqlite::Connexion;

namespace {

const std::string CAISSIER = "0f8fad5b-d9cb-469f-a165-70867728950e";
const Json PORTEE = {{"userId", CAISSIER}, {"espace", "personnel"}};

bool vendre(essai::PosteEssai& p, const std::string& reference) {
  return p.appeler("file_ajouter", {{"portee", PORTEE}, {"vente", essai::vente_en_file(reference)}}).has_value();
}

// How many times each reference is in the base; an empty map when the base does not open.
std::map<std::string, std::int64_t> ventes_de(poste::Base& base) {
  std::map<std::string, std::int64_t> n;
  (void)poste::avec_base(base, [&](Connexion& c) -> poste::Resultat<void> {
    auto q = c.preparer("SELECT reference, count(*) FROM ventes WHERE statut = 'en_attente' GROUP BY reference").value();
    while (q.pas().value()) n[q.texte(0)] = q.entier(1);
    return {};
  });
  return n;
}

std::vector<std::string> mis_de_cote(const fs::path& donnees) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(donnees)) {
    const auto nom = e.path().filename().string();
    if (nom.find(".illisible-") != std::string::npos) noms.push_back(nom);
  }
  return noms;
}

// One byte through a pipe: the sign another process waits for.
struct Tube {
  int fd[2]{-1, -1};
  Tube() { EXPECT_EQ(::pipe(fd), 0); }
  ~Tube() {
    for (int f : fd) if (f >= 0) ::close(f);
  }
  void signaler() { (void)!::write(fd[1], "x", 1); }
  bool attendre() {
    char c;
    return ::read(fd[0], &c, 1) == 1;
  }
};

// A plain SQLite program that holds the base's write lock until it is told to let go.
pid_t tenir_le_verrou_d_ecriture(const fs::path& base, Tube& tenu, Tube& lacher) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    auto c = Connexion::ouvrir(base, SQLITE_OPEN_READWRITE);
    if (!c || !c->executer("BEGIN IMMEDIATE")) ::_exit(1);
    tenu.signaler();
    lacher.attendre();
    (void)c->executer("ROLLBACK");
    ::_exit(0);
  }
  return pid;
}

int attendre_fin(pid_t pid) {
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  return WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
}

// Sales confirmed by the station, the last ones after its newest copy: the ones a restored copy
// would lose.
void station_avec_ventes(const fs::path& donnees) {
  essai::PosteEssai p(donnees);
  ASSERT_TRUE(vendre(p, "A-1"));
  ASSERT_TRUE(p.appeler("poste_copie_creer"));
  ASSERT_TRUE(vendre(p, "A-2"));
  ASSERT_TRUE(vendre(p, "A-3"));
}

TEST(DossierPartage, UneBaseTenueParUnAutreProgrammeNEstPasMiseDeCote) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "donnees";
  ASSERT_NO_FATAL_FAILURE(station_avec_ventes(donnees));

  Tube tenu, lacher;
  const pid_t autre = tenir_le_verrou_d_ecriture(donnees / poste::NOM_FICHIER_BASE, tenu, lacher);
  ASSERT_TRUE(tenu.attendre());
  {
    // The start's purge waits out the busy timeout, then fails.
    auto base = poste::ouvrir_base(donnees);
    ASSERT_TRUE(base->incident().has_value());
    EXPECT_EQ(*base->incident(),
              "La base locale est tenue par un autre programme et reste en place (database is locked). Fermez ce "
              "programme, puis redémarrez le poste.");
    EXPECT_FALSE(base->etat().durable);
    EXPECT_EQ(mis_de_cote(donnees), std::vector<std::string>{});
  }
  lacher.signaler();
  EXPECT_EQ(attendre_fin(autre), 0);

  auto base = poste::ouvrir_base(donnees);
  EXPECT_FALSE(base->incident().has_value()) << *base->incident();
  const std::map<std::string, std::int64_t> attendues{{"A-1", 1}, {"A-2", 1}, {"A-3", 1}};
  EXPECT_EQ(ventes_de(*base), attendues);
}

// Six station processes started together on a folder that holds nothing yet, each selling as soon
// as its base is open: every sale one of them confirmed is queued once, nothing is set aside.
TEST(DossierPartage, SixProcessusQuiDemarrentEnsembleSurUnDossierNeuf) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "donnees";
  constexpr int PROCESSUS = 6, VENTES = 5;
  Tube depart, confirmations;
  std::vector<pid_t> enfants;
  for (int i = 0; i < PROCESSUS; ++i) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      depart.attendre();
      essai::PosteEssai p(donnees);
      for (int k = 0; k < VENTES; ++k) {
        const auto r = fmt::format("V-{}-{}\n", i, k);
        if (vendre(p, r.substr(0, r.size() - 1))) (void)!::write(confirmations.fd[1], r.data(), r.size());
      }
      ::_exit(0);
    }
    enfants.push_back(pid);
  }
  for (int i = 0; i < PROCESSUS; ++i) depart.signaler();
  for (pid_t pid : enfants) EXPECT_EQ(attendre_fin(pid), 0);
  ::close(confirmations.fd[1]);
  confirmations.fd[1] = -1;
  std::string lu;
  char tampon[4096];
  for (ssize_t n; (n = ::read(confirmations.fd[0], tampon, sizeof tampon)) > 0;) lu.append(tampon, n);
  std::set<std::string> confirmees;
  std::istringstream lignes(lu);
  for (std::string l; std::getline(lignes, l);) confirmees.insert(l);

  EXPECT_EQ(confirmees.size(), std::size_t{PROCESSUS * VENTES});
  auto base = poste::ouvrir_base(donnees);
  EXPECT_FALSE(base->incident().has_value()) << *base->incident();
  const auto trouvees = ventes_de(*base);
  for (const auto& r : confirmees) EXPECT_EQ(trouvees.contains(r) ? trouvees.at(r) : 0, 1) << r;
  EXPECT_EQ(mis_de_cote(donnees), std::vector<std::string>{});
}

// poste-commande beside a running station goes through the base as it is; when the station holds
// a write transaction past the busy timeout, the second process runs without a base and moves
// nothing, and the station's sales stay where the station writes them.
TEST(DossierPartage, UnSecondProcessusACoteDUnPosteQuiTourne) {
  essai::DossierTemporaire racine;
  const auto donnees = racine / "data" / "quillmark.poste";
  essai::PosteEssai poste(donnees);
  ASSERT_TRUE(vendre(poste, "A-1"));

  const Json vente{{"portee", PORTEE}, {"vente", essai::vente_en_file("B-1")}};
  const auto passe = essai::lancer_poste_commande(racine.chemin(), {"file_ajouter", vente.dump()});
  EXPECT_EQ(passe.code, 0) << passe.erreur;

  // The station in the middle of a long write.
  Tube tenu, lacher;
  std::thread ecriture([&] {
    (void)poste::avec_base(poste.base(), [&](Connexion& c) -> poste::Resultat<void> {
      auto t = poste::sqlite::Transaction::commencer_ecriture(c).value();
      tenu.signaler();
      lacher.attendre();
      if (auto r = t.valider(); !r) return poste::echec(r.error().texte);
      return {};
    });
  });
  ASSERT_TRUE(tenu.attendre());
  const auto tenue = essai::lancer_poste_commande(racine.chemin(), {"base_etat"});
  lacher.signaler();
  ecriture.join();
  EXPECT_EQ(tenue.code, 0) << tenue.erreur;
  EXPECT_NE(tenue.sortie.find(R"("durable":false)"), std::string::npos) << tenue.sortie;
  EXPECT_NE(tenue.sortie.find("tenue par un autre programme"), std::string::npos) << tenue.sortie;
  EXPECT_EQ(mis_de_cote(donnees), std::vector<std::string>{});

  ASSERT_TRUE(vendre(poste, "A-2"));
  const std::map<std::string, std::int64_t> attendues{{"A-1", 1}, {"A-2", 1}, {"B-1", 1}};
  EXPECT_EQ(ventes_de(poste.base()), attendues);
}

unsigned mode_de(const fs::path& chemin) {
  struct stat etat {};
  EXPECT_EQ(::lstat(chemin.c_str(), &etat), 0) << chemin;
  return etat.st_mode & 0777;
}

// The base holds the PIN hashes: the folder, the base, its journal, its copies and its set-asides
// are the user's alone, in a new folder and in one an older build left readable by everyone.
TEST(DossierPartage, LesFichiersDuDossierNeSontLisiblesQueParLeProprietaire) {
  for (const bool ancien : {false, true}) {
    SCOPED_TRACE(ancien ? "dossier ancien" : "dossier neuf");
    essai::DossierTemporaire racine;
    const auto donnees = racine / "donnees";
    if (ancien) {
      fs::create_directories(donnees / poste::NOM_DOSSIER_COPIES);
      essai::ecrire_fichier(donnees / "poste.sqlite3.illisible-1", "ancienne mise de côté");
      essai::ecrire_fichier(donnees / poste::NOM_DOSSIER_COPIES / "poste-20250101-000000.sqlite3", "ancienne copie");
      fs::permissions(donnees, fs::perms(0755));
      fs::permissions(donnees / poste::NOM_DOSSIER_COPIES, fs::perms(0755));
      fs::permissions(donnees / "poste.sqlite3.illisible-1", fs::perms(0644));
    }
    {
      essai::PosteEssai p(donnees);
      ASSERT_TRUE(vendre(p, "A-1"));
      ASSERT_TRUE(p.appeler("poste_copie_creer"));
    }
    essai::ecrire_fichier(donnees / poste::NOM_FICHIER_BASE, "abîmée");  // set aside at the next start
    essai::PosteEssai p(donnees);
    ASSERT_TRUE(vendre(p, "A-2"));
    ASSERT_TRUE(p.appeler("poste_copie_creer"));

    EXPECT_EQ(mode_de(donnees), 0700u);
    EXPECT_EQ(mode_de(donnees / poste::NOM_DOSSIER_COPIES), 0700u);
    int fichiers = 0;
    for (const auto& dossier : {donnees, donnees / poste::NOM_DOSSIER_COPIES}) {
      for (const auto& e : fs::directory_iterator(dossier)) {
        if (!e.is_regular_file()) continue;
        ++fichiers;
        EXPECT_EQ(mode_de(e.path()), 0600u) << e.path();
      }
    }
    EXPECT_GE(fichiers, 6);  // base, journal, its shared memory, a set-aside, two copies
  }
}

}  // namespace

namespace {

// A disk of its own, small enough to fill (a tmpfs: mounting needs root, as the printing tests).
class PetitDisque {
 public:
  explicit PetitDisque(const fs::path& point) : point_(point) {
    fs::create_directories(point_);
    monte_ = std::system(("mount -t tmpfs -o size=2m tmpfs '" + point_.string() + "' 2>/dev/null").c_str()) == 0;
  }
  ~PetitDisque() {
    if (monte_) (void)!std::system(("umount '" + point_.string() + "'").c_str());
  }
  bool monte() const { return monte_; }
  // Writes until the disk refuses.
  void remplir() {
    std::FILE* f = std::fopen((point_ / "remplissage").c_str(), "wb");
    const std::string bloc(4096, 'r');
    while (f && std::fwrite(bloc.data(), 1, bloc.size(), f) == bloc.size() && std::fflush(f) == 0) {
    }
    if (f) std::fclose(f);
  }
  void vider() { fs::remove(point_ / "remplissage"); }

 private:
  fs::path point_;
  bool monte_ = false;
};

// A full disk at start is called full, and the base stays where it is with its sales.
TEST(DossierPartage, UnDisquePleinAuDemarrageEstDitPleinEtRienNeBouge) {
  essai::DossierTemporaire racine;
  PetitDisque disque(racine / "disque");
  if (!disque.monte()) GTEST_SKIP() << "pas de tmpfs à monter ici (il faut être root)";
  const auto donnees = racine / "disque" / "donnees";
  {
    essai::PosteEssai p(donnees);
    ASSERT_TRUE(vendre(p, "A-1"));
    ASSERT_TRUE(vendre(p, "A-2"));
  }
  disque.remplir();
  {
    auto base = poste::ouvrir_base(donnees);
    ASSERT_TRUE(base->incident().has_value());
    EXPECT_TRUE(base->incident()->starts_with("Le disque du poste est plein : la base locale n'a pas pu s'ouvrir"))
        << *base->incident();
    EXPECT_EQ(mis_de_cote(donnees), std::vector<std::string>{});
  }
  disque.vider();
  auto base = poste::ouvrir_base(donnees);
  EXPECT_FALSE(base->incident().has_value()) << *base->incident();
  const std::map<std::string, std::int64_t> attendues{{"A-1", 1}, {"A-2", 1}};
  EXPECT_EQ(ventes_de(*base), attendues);
}

}  // namespace
