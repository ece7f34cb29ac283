/*
 * Finds the user's program folder, unpacks an update archive with the system's tar, repoints a
 * symbolic link at a chosen version and replaces the running process. An update goes through
 * deballer into a new folder, then pointer_lien switches the link, and remplacer_processus can
 * start the result. No state is kept between calls: the file system holds it all, and failures
 * come back as text. The installer entry points answer with an error here, since packages are
 * archives.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>
#include <glib.h>

#include "plateforme/fichiers.hpp"
#include "plateforme/gtk/gtk.hpp"
#include "plateforme/programme.hpp"

namespace poste::plateforme::programme {

FormePaquet forme_des_paquets() { return FormePaquet::Archive; }

// An unset, empty or relative variable falls through to the next choice, so the result never
// depends on the working directory. With HOME=/home/u alone it is
// /home/u/.local/share/quillmark-poste. Nothing is created.
Resultat<std::filesystem::path> dossier_programme() {
  constexpr const char* NOM = "quillmark-poste";
  if (const char* v = std::getenv("XDG_DATA_HOME"); v && *v && std::filesystem::path(v).is_absolute()) {
    return std::filesystem::path(v) / NOM;
  }
  if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / ".local/share" / NOM;
  }
  return echec("ni XDG_DATA_HOME ni HOME ne donnent un chemin absolu");
}

Resultat<void> deballer(const std::filesystem::path& archive, const std::filesystem::path& destination) {
  std::error_code ec;
  // An existing folder is refused untouched, so the cleanup further down can only delete a folder
  // this call made. The parent must already exist.
  if (!std::filesystem::create_directory(destination, ec)) {
    return echec(ec ? ec.message() : fmt::format("{} existe déjà", destination.string()));
  }
  // GNU tar refuses members with ".." and strips a leading "/"; no shell is involved.
  const std::string a = archive.string();
  // Named strings, because argv keeps pointers into them until tar has ended.
  const std::string d = destination.string();
  const char* argv[] = {"tar", "--extract", "--gzip", "--no-same-owner", "--no-same-permissions",
                        "--file", a.c_str(), "--directory", d.c_str(), nullptr};
  gchar* erreurs_brutes = nullptr;
  gint statut = 0;
  GError* brut = nullptr;
  const bool lance = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                  static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr,
                                  nullptr, nullptr, &erreurs_brutes, &statut, &brut);
  const gtk::Erreur erreur(brut);
  const gtk::Texte erreurs(erreurs_brutes);
  std::string texte = erreur ? erreur->message : (erreurs ? g_strstrip(erreurs.get()) : "");
  // The wait status means something only when tar was started, hence the order of the tests.
  if (!lance || !g_spawn_check_wait_status(statut, nullptr)) {
    std::filesystem::remove_all(destination, ec);
    if (!lance) return echec(fmt::format("tar introuvable : {}", texte));
    // tar's first line says why; the next ones only say that it gave up.
    texte = texte.substr(0, texte.find('\n'));
    // Without a newline, find gives npos and substr keeps the whole text.
    return echec(texte.empty() ? "archive illisible" : fmt::format("archive illisible (tar : {})", texte));
  }
  return {};
}

Resultat<void> pointer_lien(const std::filesystem::path& lien, const std::filesystem::path& cible) {
  auto temporaire = lien;
  temporaire += ".nouveau";
  std::error_code ec;
  // A link left by an interrupted call would make create_symlink fail. The temporary name sits
  // beside the link (courante.nouveau for courante), so the rename stays within one folder.
  std::filesystem::remove(temporaire, ec);
  std::filesystem::create_symlink(cible, temporaire, ec);
  if (ec) return echec(ec.message());
  if (auto r = renommer(temporaire, lien); !r) {
    std::filesystem::remove(temporaire, ec);
    return r;
  }
  return {};
}

std::optional<std::filesystem::path> cible_du_lien(const std::filesystem::path& lien) {
  std::error_code ec;
  // The target is not resolved: a relative one comes back relative.
  auto cible = std::filesystem::read_symlink(lien, ec);
  if (ec) return std::nullopt;
  return cible;
}

bool executable(const std::filesystem::path& chemin) {
  struct stat s {};
  return ::lstat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode) && ::access(chemin.c_str(), X_OK) == 0;
}

// argv must end with a null pointer, and the path is used as given, without a PATH search.
Resultat<void> remplacer_processus(const std::filesystem::path& executable, char** argv) {
  ::execv(executable.c_str(), argv);
  return echec(std::strerror(errno));
}

Resultat<std::filesystem::path> dossier_du_programme_lance() {
  std::error_code ec;
  // The kernel gives the real file, so a start through the link courante yields the version's own
  // folder.
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return echec(ec.message());
  return exe.parent_path();
}

// This system's packages are archives (FormePaquet::Archive).
Resultat<void> executer_installateur(const std::filesystem::path&, const std::filesystem::path&,
                                     const std::function<Resultat<void>()>&) {
  return echec("les mises à jour de ce système sont des archives, pas des installateurs");
}

Resultat<std::string> version_de(const std::filesystem::path&) {
  return echec("les mises à jour de ce système sont des archives, pas des installateurs");
}

}  // namespace poste::plateforme::programme
