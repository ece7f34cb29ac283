#include <fcntl.h>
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

// Makes the rename itself durable; a folder that cannot be flushed does not undo the write.
void vider_dossier(const std::filesystem::path& dossier) {
  Descripteur d(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.valide()) ::fsync(d.get());
}

}  // namespace

Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire, const std::filesystem::path& final,
                                    std::string_view octets) {
  // A leftover is removed first, so that a link planted under the temporary name is replaced
  // rather than written through.
  ::unlink(temporaire.c_str());
  Descripteur fichier(::open(temporaire.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fichier.valide()) return echec(texte_systeme(errno));
  int code = 0;
  if (!tout_ecrire(fichier.get(), octets) || ::fsync(fichier.get()) != 0 ||
      ::rename(temporaire.c_str(), final.c_str()) != 0) {
    code = errno;
  }
  fichier.fermer();
  if (code != 0) {
    ::unlink(temporaire.c_str());
    return echec(texte_systeme(code));
  }
  vider_dossier(final.parent_path());
  return {};
}

bool nom_occupe(const std::filesystem::path& chemin) {
  std::error_code ec;
  const auto etat = std::filesystem::symlink_status(chemin, ec);
  // A name that cannot be examined is left to the open, which then reports the system's text.
  return !ec && std::filesystem::exists(etat);
}

}  // namespace poste::plateforme
