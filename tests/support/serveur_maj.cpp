/*
 * Starts a Node server as a child process, learns its address from the first line it prints, and
 * packs releases through a shell script. Construction blocks until that line arrives, so the
 * address can be read as soon as the object exists. The destructor ends the child and waits for
 * it, so no process outlives its test.
 */
#include "serveur_maj.hpp"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace essai {

std::filesystem::path cle_maj_essai() { return std::filesystem::path(POSTE_SOURCES) / "tests/support/maj/cle-essai.key"; }

ServeurMaj::ServeurMaj(const std::filesystem::path& dossier) {
  int tube[2];
  if (::pipe(tube) != 0) throw std::runtime_error("pipe");
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(tube[1], STDOUT_FILENO);
    ::close(tube[0]);
    ::close(tube[1]);
    const std::string script = std::string(POSTE_SOURCES) + "/scripts/maj/serveur.mjs";
    ::execlp("node", "node", script.c_str(), "--dossier", dossier.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(tube[1]);
  // The parent's write end is closed by now, so a child that dies without printing ends this read
  // instead of blocking it.
  FILE* f = ::fdopen(tube[0], "r");
  char ligne[256] = {};
  const bool lu = std::fgets(ligne, sizeof ligne, f) != nullptr;
  std::fclose(f);
  // A constructor that throws gets no destructor call, so the child is stopped and reaped here.
  if (!lu) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    throw std::runtime_error("serveur de mises à jour muet (node absent ?)");
  }
  adresse_ = ligne;
  while (!adresse_.empty() && (adresse_.back() == '\n' || adresse_.back() == '\r')) adresse_.pop_back();
}

ServeurMaj::~ServeurMaj() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

void publier_version(const std::filesystem::path& executable, const std::string& adresse,
                     const std::filesystem::path& sortie, const std::string& notes) {
  const std::string commande = "bash '" + std::string(POSTE_SOURCES) + "/scripts/maj/publier.sh' --cle '" +
                               cle_maj_essai().string() + "' --adresse '" + adresse + "' --sortie '" + sortie.string() +
                               "' --executable '" + executable.string() + "' --notes '" + notes + "' >/dev/null";
  if (std::system(commande.c_str()) != 0) throw std::runtime_error("publier.sh a échoué : " + commande);
}

}  // namespace essai
