#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "plateforme/fichier_entier.hpp"

namespace poste::plateforme {

namespace {

std::string texte_errno(int code) { return std::system_category().message(code); }

// One open file descriptor, closed on scope exit.
class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  bool valide() const { return fd_ >= 0; }
  // Closes now, reporting the error that close() may be the first to see.
  int fermer() {
    const int r = ::close(fd_);
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

Resultat<void> tout_ecrire(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec(texte_errno(errno));
    }
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Makes the rename itself durable; best effort (some file systems refuse fsync on a folder).
void synchroniser_dossier(const std::filesystem::path& dossier) {
  Descripteur d(::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) (void)::fsync(d.get());
}

}  // namespace

Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin) {
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (!f.valide()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return echec(texte_errno(errno));
  }
  std::string tout;
  char tampon[16384];
  for (;;) {
    const ssize_t n = ::read(f.get(), tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec(texte_errno(errno));
    }
    if (n == 0) break;
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(tout));
}

Resultat<void> remplacer_fichier(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                 std::string_view octets) {
  Descripteur f(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!f.valide()) return echec(texte_errno(errno));
  if (auto r = tout_ecrire(f.get(), octets); !r) return r;
  if (::fsync(f.get()) != 0) return echec(texte_errno(errno));
  if (const int e = f.fermer(); e != 0) return echec(texte_errno(e));
  if (::rename(temporaire.c_str(), final.c_str()) != 0) return echec(texte_errno(errno));
  synchroniser_dossier(final.parent_path());
  return {};
}

Resultat<void> supprimer_fichier(const std::filesystem::path& chemin) {
  if (::unlink(chemin.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) return echec(texte_errno(errno));
  return {};
}

}  // namespace poste::plateforme
