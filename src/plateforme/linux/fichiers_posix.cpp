#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "plateforme/fichiers.hpp"

namespace poste::plateforme {

namespace {

constexpr const char* MSG_PAS_UN_FICHIER = "Not a regular file";

std::unexpected<std::string> echec_systeme(int code) { return echec(std::system_category().message(code)); }

// One open file descriptor, closed on scope exit.
class Descripteur {
 public:
  explicit Descripteur(int fd) : fd_(fd) {}
  ~Descripteur() {
    if (fd_ >= 0) ::close(fd_);
  }
  // A copy would close the same descriptor twice, the second time perhaps hitting an unrelated
  // file that had reused the number.
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  bool valide() const { return fd_ >= 0; }
  // Closes now, reporting the error that close() may be the first to see (0 when none).
  int fermer() {
    const int r = ::close(fd_);
    // Forgotten even when close() fails: Linux has already released the number by then, so the
    // destructor must not close it again.
    fd_ = -1;
    return r == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

Resultat<void> tout_ecrire(int fd, std::string_view octets) {
  while (!octets.empty()) {
    // write() may accept only part of the data; the loop drops what was taken and offers the rest.
    // An interrupted call is repeated with the same bytes.
    const ssize_t n = ::write(fd, octets.data(), octets.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec_systeme(errno);
    }
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The umask can still remove bits from these modes when the file is created.
mode_t mode(Lecteurs lecteurs) { return lecteurs == Lecteurs::proprietaire ? 0600 : 0644; }

// A new file; fails when anything, even a link, carries the name.
Descripteur creer_exclusif(const std::filesystem::path& chemin, Lecteurs lecteurs) {
  return Descripteur(::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode(lecteurs)));
}

// Flushes and closes a file just written; the first error wins.
Resultat<void> terminer(Descripteur& fichier) {
  // On failure here the descriptor stays open and the destructor closes it.
  if (::fsync(fichier.get()) != 0) return echec_systeme(errno);
  if (const int e = fichier.fermer(); e != 0) return echec_systeme(e);
  return {};
}

// Removes what a failed write left under `chemin` and passes the failure on.
Resultat<void> abandonner(const std::filesystem::path& chemin, Resultat<void> erreur) {
  ::unlink(chemin.c_str());
  return erreur;
}

}  // namespace

Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin, std::size_t taille_max) {
  // O_NONBLOCK: opening a pipe must not wait for a writer; a regular file ignores it.
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!f.valide()) {
    // A missing file is a normal answer, an empty optional, distinct from an existing empty file,
    // which gives an empty string.
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return echec_systeme(errno);
  }
  struct stat etat {};
  if (::fstat(f.get(), &etat) != 0) return echec_systeme(errno);
  // Checked on the open descriptor rather than on the path, so the file examined is the very one
  // read below.
  if (!S_ISREG(etat.st_mode)) return echec(MSG_PAS_UN_FICHIER);
  std::string tout;
  char tampon[16384];
  for (;;) {
    const ssize_t n = ::read(f.get(), tampon, sizeof tampon);
    if (n < 0) {
      if (errno == EINTR) continue;
      return echec_systeme(errno);
    }
    if (n == 0) break;
    // Tested before appending, so the text never exceeds the limit: with taille_max 4096, a file
    // of 4096 bytes is read and one of 4097 fails with EFBIG.
    if (tout.size() + static_cast<std::size_t>(n) > taille_max) return echec_systeme(EFBIG);
    tout.append(tampon, static_cast<std::size_t>(n));
  }
  return std::optional<std::string>(std::move(tout));
}

Resultat<void> ecrire_fichier_neuf(const std::filesystem::path& chemin, std::string_view octets, Lecteurs lecteurs) {
  Descripteur fichier = creer_exclusif(chemin, lecteurs);
  if (!fichier.valide()) return echec_systeme(errno);
  auto r = tout_ecrire(fichier.get(), octets);
  if (r) r = terminer(fichier);
  // Reached only once this call has created the file, so a file that already carried the name is
  // never removed.
  if (!r) return abandonner(chemin, std::move(r));
  return {};
}

Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                    std::string_view octets, Lecteurs lecteurs) {
  ::unlink(temporaire.c_str());
  // The creation is exclusive, so a temporary file left by an interrupted run had to be unlinked
  // first. Both paths must be on one filesystem, since rename() does not cross them.
  if (auto r = ecrire_fichier_neuf(temporaire, octets, lecteurs); !r) return r;
  if (auto r = renommer(temporaire, final); !r) return abandonner(temporaire, std::move(r));
  return {};
}

Resultat<void> copier_par_renommage(const std::filesystem::path& source, const std::filesystem::path& temporaire,
                                    const std::filesystem::path& final, Lecteurs lecteurs) {
  Descripteur entree(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!entree.valide()) return echec_systeme(errno);
  struct stat etat {};
  if (::fstat(entree.get(), &etat) != 0) return echec_systeme(errno);
  if (!S_ISREG(etat.st_mode)) return echec_systeme(EINVAL);
  ::unlink(temporaire.c_str());
  Descripteur sortie = creer_exclusif(temporaire, lecteurs);
  if (!sortie.valide()) return echec_systeme(errno);
  Resultat<void> r;
  char tampon[1 << 16];
  while (r) {
    const ssize_t n = ::read(entree.get(), tampon, sizeof tampon);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) r = echec_systeme(errno);
    if (n <= 0) break;
    r = tout_ecrire(sortie.get(), std::string_view(tampon, static_cast<std::size_t>(n)));
  }
  if (r) r = terminer(sortie);
  if (r) r = renommer(temporaire, final);
  if (!r) return abandonner(temporaire, std::move(r));
  return {};
}

Resultat<void> renommer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  if (::rename(de.c_str(), vers.c_str()) != 0) return echec_systeme(errno);
  // Makes the new name itself durable. Its failure is not reported, because the rename has already
  // taken effect.
  synchroniser_dossier(vers.parent_path());
  return {};
}

Resultat<void> renommer_sans_remplacer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) return echec_systeme(errno);
    // A file system without that rename: a hard link fails just as well on a name taken.
    if (::link(de.c_str(), vers.c_str()) != 0) return echec_systeme(errno);
    (void)::unlink(de.c_str());
  }
  synchroniser_dossier(vers.parent_path());
  return {};
}

Verrou::~Verrou() {
  if (poignee_ >= 0) ::close(static_cast<int>(poignee_));
}

Resultat<std::optional<Verrou>> verrouiller(const std::filesystem::path& chemin, Acces acces,
                                            std::optional<std::chrono::milliseconds> attente) {
  const int fd = ::open(chemin.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return echec_systeme(errno);
  Verrou verrou(fd);
  const int genre = acces == Acces::exclusif ? LOCK_EX : LOCK_SH;
  const auto fin = std::chrono::steady_clock::now() + attente.value_or(std::chrono::milliseconds(0));
  for (;;) {
    if (::flock(fd, attente ? genre | LOCK_NB : genre) == 0) return std::optional(std::move(verrou));
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return echec_systeme(errno);
    if (std::chrono::steady_clock::now() >= fin) return std::optional<Verrou>{};
    // flock has no wait with a deadline, and a holder's release gives no sign to wait on.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Resultat<void> synchroniser_fichier(const std::filesystem::path& chemin) {
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!f.valide() || ::fsync(f.get()) != 0) return echec_systeme(errno);
  return {};
}

void synchroniser_dossier(const std::filesystem::path& dossier) {
  // A bare file name has an empty parent path, which stands for the current folder.
  Descripteur d(::open(dossier.empty() ? "." : dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) (void)::fsync(d.get());
}

bool nom_occupe(const std::filesystem::path& chemin) {
  std::error_code ec;
  const auto etat = std::filesystem::symlink_status(chemin, ec);
  // A name that cannot be examined is left to the open, which then reports the system's text.
  return !ec && std::filesystem::exists(etat);
}

bool restreindre_au_proprietaire(const std::filesystem::path& chemin) {
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat etat {};
  if (!f.valide() || ::fstat(f.get(), &etat) != 0 || !S_ISREG(etat.st_mode)) return false;
  // Group and other bits only: 0640 & 077 is 040, so the mode becomes 0600, while 0600 or 0400 is
  // left as it is.
  if ((etat.st_mode & 077) == 0) return true;
  return ::fchmod(f.get(), 0600) == 0;
}

void restreindre_dossier_au_proprietaire(const std::filesystem::path& dossier) {
  Descripteur d(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (d.valide()) (void)::fchmod(d.get(), 0700);
}

void restreindre_dossier_et_fichiers(const std::filesystem::path& dossier) {
  restreindre_dossier_au_proprietaire(dossier);
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier, ec);
  if (ec) return;
  for (const auto& entree : it) {
    // By name, never by opening the file: closing any descriptor of a file drops every POSIX lock
    // this process holds on it, and SQLite's connection to the base relies on its locks. The
    // folder is already the owner's alone, so no one else can swap a link in between.
    struct stat etat {};
    if (::lstat(entree.path().c_str(), &etat) == 0 && S_ISREG(etat.st_mode) && (etat.st_mode & 077) != 0) {
      (void)::chmod(entree.path().c_str(), 0600);
    }
  }
}

Resultat<void> supprimer_fichier(const std::filesystem::path& chemin) {
  // A file that is already absent counts as removed.
  if (::unlink(chemin.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) return echec_systeme(errno);
  return {};
}

}  // namespace poste::plateforme
