#include "poste_essai.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace essai {

DossierTemporaire::DossierTemporaire() {
  std::random_device alea;
  for (int essai = 0; essai < 100; ++essai) {
    auto c = std::filesystem::temp_directory_path() / ("poste-essai-" + std::to_string(alea()));
    if (std::filesystem::create_directory(c)) {
      chemin_ = c;
      return;
    }
  }
  throw std::runtime_error("dossier temporaire impossible");
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  std::filesystem::permissions(chemin_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(chemin_, ec);
}

PosteEssai::PosteEssai() : temporaire_(std::make_unique<DossierTemporaire>()) {
  donnees_ = temporaire_->chemin() / "donnees";
  std::filesystem::create_directories(donnees_);
  base_ = poste::ouvrir_base(donnees_);
  contexte_ = std::make_unique<poste::Contexte>(poste::Contexte{*base_, donnees_, donnees_ / "coffre",
                                                                temporaire_->chemin() / "local", nullptr});
  executeurs_ = std::make_unique<poste::Executeurs>([](poste::Executeurs::Tache t) { t(); }, 2, 2);
  repartiteur_ = std::make_unique<poste::Repartiteur>(*contexte_, *executeurs_);
}

PosteEssai::PosteEssai(const std::filesystem::path& dossier_donnees) : donnees_(dossier_donnees) {
  std::filesystem::create_directories(donnees_);
  base_ = poste::ouvrir_base(donnees_);
  contexte_ = std::make_unique<poste::Contexte>(poste::Contexte{*base_, donnees_, donnees_ / "coffre",
                                                                donnees_.parent_path() / "local", nullptr});
  executeurs_ = std::make_unique<poste::Executeurs>([](poste::Executeurs::Tache t) { t(); }, 2, 2);
  repartiteur_ = std::make_unique<poste::Repartiteur>(*contexte_, *executeurs_);
}

PosteEssai::~PosteEssai() {
  repartiteur_.reset();
  executeurs_.reset();  // joins the pools before the base goes
}

poste::Reponse PosteEssai::appeler(const std::string& commande, poste::Json arguments, const std::string& fenetre) {
  return repartiteur_->appeler_et_attendre(fenetre, commande, std::move(arguments));
}

namespace {
std::string lire_fd(int fd) {
  std::string tout;
  char tampon[65536];
  for (;;) {
    const ssize_t n = ::read(fd, tampon, sizeof tampon);
    if (n <= 0) break;
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  return tout;
}
}  // namespace

Sortie lancer_poste_commande(const std::filesystem::path& racine, const std::vector<std::string>& arguments,
                             const std::string& entree) {
  int in[2], out[2], err[2];
  if (::pipe(in) || ::pipe(out) || ::pipe(err)) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    ::setenv("XDG_DATA_HOME", (racine / "data").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (racine / "state").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (racine / "config").c_str(), 1);
    ::setenv("HOME", racine.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(POSTE_COMMANDE_EXE));
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(POSTE_COMMANDE_EXE, argv.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  std::thread ecrivain([&] {
    std::size_t fait = 0;
    while (fait < entree.size()) {
      const ssize_t n = ::write(in[1], entree.data() + fait, entree.size() - fait);
      if (n <= 0) break;
      fait += static_cast<std::size_t>(n);
    }
    ::close(in[1]);
  });
  Sortie s;
  std::thread lecteur_erreur([&] { s.erreur = lire_fd(err[0]); });
  s.sortie = lire_fd(out[0]);
  lecteur_erreur.join();
  ecrivain.join();
  ::close(out[0]);
  ::close(err[0]);
  int statut = 0;
  ::waitpid(pid, &statut, 0);
  s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return s;
}

poste::Json vente_en_file(const std::string& reference, const std::string& statut, const std::string& cree_le) {
  return poste::Json{{"reference", reference},
                     {"creeLe", cree_le},
                     {"numeroProvisoire", "PROVISOIRE-000001"},
                     {"organizationId", nullptr},
                     {"lignes", poste::Json::array({poste::Json{{"productId", "p1"},
                                                                {"productName", "Café crème"},
                                                                {"unit", "tasse"},
                                                                {"quantity", 2},
                                                                {"unitPrice", 500}}})},
                     {"paymentMethod", "cash"},
                     {"amountPaid", 1000},
                     {"discount", 0},
                     {"clientId", nullptr},
                     {"customerName", nullptr},
                     {"note", nullptr},
                     {"subtotal", 1000},
                     {"total", 1000},
                     {"statut", statut},
                     {"tentatives", 0},
                     {"motif", nullptr}};
}

std::string lire_fichier(const std::filesystem::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::ostringstream o;
  o << f.rdbuf();
  return o.str();
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& octets) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f << octets;
}

}  // namespace essai
