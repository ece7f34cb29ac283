/*
 * Reads small files whole and replaces them through a temporary file, using POSIX calls directly.
 * Reading and restricting open the file first and check its type on the descriptor, so the file
 * examined is the one then read or changed. Replacing runs in a fixed order: write, flush, close,
 * rename, then flush the folder; a failure before the rename stops the later steps and leaves the
 * final name untouched. Descripteur closes what a function opened, whichever way it returns.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "plateforme/fichier_entier.hpp"

namespace poste::plateforme {

namespace {

std::string texte_errno(int code) { return std::system_category().message(code); }

constexpr const char* MSG_PAS_UN_FICHIER = "Not a regular file";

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
    // The descriptor must be open here. fd_ is cleared even when close() fails, so the destructor
    // cannot close a number that another thread may have been given meanwhile.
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
  // A bare file name has an empty parent path, which here means the current folder.
  Descripteur d(::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) (void)::fsync(d.get());
}

}  // namespace

Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin, std::size_t taille_max) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; a regular file ignores it.
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!f.valide()) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return echec(texte_errno(errno));
  }
  struct stat etat {};
  if (::fstat(f.get(), &etat) != 0) return echec(texte_errno(errno));
  if (!S_ISREG(etat.st_mode)) return echec(MSG_PAS_UN_FICHIER);
  std::string tout;
  char tampon[16384];
  for (;;) {
    const ssize_t n = ::read(f.get(), tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec(texte_errno(errno));
    }
    if (n == 0) break;
    // The limit applies to the bytes actually read, so a file that grows meanwhile is still
    // caught. With taille_max at 20000, a file of 20001 bytes fails and one of exactly 20000
    // passes.
    if (tout.size() + static_cast<std::size_t>(n) > taille_max) return echec(texte_errno(EFBIG));
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(tout));
}

Resultat<void> remplacer_fichier(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                 std::string_view octets) {
  ::unlink(temporaire.c_str());
  // O_EXCL fails if the name has reappeared since the unlink, so the bytes go only into a file
  // created here.
  Descripteur f(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!f.valide()) return echec(texte_errno(errno));
  auto ecrit = tout_ecrire(f.get(), octets);
  // The content must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (ecrit && ::fsync(f.get()) != 0) ecrit = echec(texte_errno(errno));
  if (ecrit) {
    if (const int e = f.fermer(); e != 0) ecrit = echec(texte_errno(e));
  }
  if (ecrit && ::rename(temporaire.c_str(), final.c_str()) != 0) ecrit = echec(texte_errno(errno));
  if (!ecrit) {
    ::unlink(temporaire.c_str());
    return ecrit;
  }
  synchroniser_dossier(final.parent_path());
  return {};
}

bool restreindre_au_proprietaire(const std::filesystem::path& chemin) {
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat etat {};
  if (!f.valide() || ::fstat(f.get(), &etat) != 0 || !S_ISREG(etat.st_mode)) return false;
  // 0644 & 077 is 044, so the mode is changed; 0600 & 077 is 0, and so is 0400 & 077, and both are
  // left as they are.
  if ((etat.st_mode & 077) == 0) return true;
  return ::fchmod(f.get(), 0600) == 0;
}

Resultat<void> supprimer_fichier(const std::filesystem::path& chemin) {
  if (::unlink(chemin.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) return echec(texte_errno(errno));
  return {};
}

}  // namespace poste::plateforme
