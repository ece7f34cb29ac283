/*
 * Writes and copies files under a temporary name, then renames them over the final one, so that a
 * reader finds the old content or the complete new one. Both operations create the temporary file
 * afresh, flush it before the rename, remove it on failure and end with synchroniser_dossier. The
 * error code is saved before the cleanup calls, which may overwrite errno. The two names must be
 * on the same file system, since rename() does not cross from one to another.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "plateforme/fichiers.hpp"

namespace poste::plateforme {

namespace {

std::string texte_systeme(int code) { return std::error_code(code, std::system_category()).message(); }

class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  ~Descripteur() { fermer(); }
  int get() const { return fd_; }
  bool valide() const { return fd_ >= 0; }
  // Closing twice is harmless: the second call answers 0, so copier_par_renommage can close early
  // and the destructor then does nothing. On failure errno is left for the caller.
  int fermer() {
    if (fd_ < 0) return 0;
    const int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

bool tout_ecrire(int fd, std::string_view octets) {
  while (!octets.empty()) {
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

// A folder that cannot be flushed does not undo the write.
void synchroniser_dossier(const std::filesystem::path& dossier) {
  Descripteur d(::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) ::fsync(d.get());
}

Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                    std::string_view octets) {
  // A leftover is removed first, so that a link planted under the temporary name is replaced
  // rather than written through.
  ::unlink(temporaire.c_str());
  Descripteur fichier(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fichier.valide()) return echec(texte_systeme(errno));
  int code = 0;
  // The chain stops at the first failing step, so the rename is reached only after the whole
  // content has been written and flushed. Renaming an open file works because the descriptor
  // follows the file, not its name.
  if (!tout_ecrire(fichier.get(), octets) || ::fsync(fichier.get()) != 0 ||
      ::rename(temporaire.c_str(), final.c_str()) != 0) {
    code = errno;
  }
  fichier.fermer();
  if (code != 0) {
    ::unlink(temporaire.c_str());
    return echec(texte_systeme(code));
  }
  synchroniser_dossier(final.parent_path());
  return {};
}

bool nom_occupe(const std::filesystem::path& chemin) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling link counts as a taken name.
  const auto etat = std::filesystem::symlink_status(chemin, ec);
  // A name that cannot be examined is left to the open, which then reports the system's text.
  return !ec && std::filesystem::exists(etat);
}

Resultat<void> copier_par_renommage(const std::filesystem::path& source, const std::filesystem::path& temporaire,
                                    const std::filesystem::path& final) {
  Descripteur entree(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!entree.valide()) return echec(texte_systeme(errno));
  struct stat etat {};
  if (::fstat(entree.get(), &etat) != 0) return echec(texte_systeme(errno));
  if (!S_ISREG(etat.st_mode)) return echec(texte_systeme(EINVAL));
  ::unlink(temporaire.c_str());
  Descripteur sortie(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!sortie.valide()) return echec(texte_systeme(errno));
  int code = 0;
  char tampon[1 << 16];
  for (;;) {
    const ssize_t n = ::read(entree.get(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) code = errno;
    if (n <= 0) break;
    if (!tout_ecrire(sortie.get(), std::string_view(tampon, static_cast<std::size_t>(n)))) {
      // A write that returns 0 need not set errno; EIO then keeps code from staying 0, which would
      // let a partial copy be renamed.
      code = errno ? errno : EIO;
      break;
    }
  }
  // close() can be the first to report a lost write, so it must succeed before the rename. When
  // fsync fails, the destructor closes the file instead.
  if (code == 0 && (::fsync(sortie.get()) != 0 || sortie.fermer() != 0)) code = errno;
  if (code == 0 && ::rename(temporaire.c_str(), final.c_str()) != 0) code = errno;
  if (code != 0) {
    ::unlink(temporaire.c_str());
    return echec(texte_systeme(code));
  }
  synchroniser_dossier(final.parent_path());
  return {};
}

Resultat<void> synchroniser_fichier(const std::filesystem::path& chemin) {
  // fsync flushes the file's data whoever wrote it, so a descriptor opened for reading is enough.
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!f.valide() || ::fsync(f.get()) != 0) return echec(texte_systeme(errno));
  return {};
}

Resultat<void> renommer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  // rename() replaces a file already at the destination, so a caller that must keep it has to
  // check first, for example with nom_occupe.
  if (::rename(de.c_str(), vers.c_str()) != 0) return echec(texte_systeme(errno));
  synchroniser_dossier(vers.parent_path());
  return {};
}

}  // namespace poste::plateforme
