// poste-commande run as a child process with its XDG folders inside the test's own folder.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "poste_essai.hpp"

namespace essai {

namespace {
// Returns at end of file, which comes only when every copy of the pipe's write end is closed;
// hence the closing done on both sides of the fork.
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
    // Closing in[1] matters most: while the child held it, its own standard input would never end.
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
  // Input is written and both outputs are read at the same time. A pipe holds a limited amount, so
  // doing these in turn could leave parent and child each waiting for the other.
  std::thread ecrivain([&] {
    std::size_t fait = 0;
    while (fait < entree.size()) {
      // A write may take only part of the data, so the loop resumes from `fait`.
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
  // -1 marks a child ended by a signal, 127 one that could not be executed.
  s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return s;
}

}  // namespace essai
