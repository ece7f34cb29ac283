// The station's program as the user's own copy, beside the one the Debian package installs: a
// folder the user owns (no administrator rights needed to update it), one sub-folder per version
// and a link naming the current one, switched in one rename.
//
//   $XDG_DATA_HOME/quillmark-poste/         (default ~/.local/share/quillmark-poste)
//     versions/0.1.16/quillmark-poste       an unpacked update
//     courante -> versions/0.1.16           the version the launcher runs
//
// It is a different folder from the data folder (quillmark.poste), which updates never touch.
//
// On Windows an update is the maker's signed installer instead, run over the program's own folder.
//
// Threads: any. Errors are the system's or the tool's text.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "commun.hpp"

namespace poste::plateforme::programme {

// What this system's update packages are.
enum class FormePaquet {
  Archive,       // a gzip-compressed tar unpacked under dossier_programme() (Linux)
  Installateur,  // a signed installer run silently over the running program's folder (Windows)
};
FormePaquet forme_des_paquets();

Resultat<std::filesystem::path> dossier_programme();

// Unpacks the gzip-compressed tar `archive` into `destination`, which must not exist yet; members
// keep no owner and no path outside `destination`. On failure `destination` is removed.
Resultat<void> deballer(const std::filesystem::path& archive, const std::filesystem::path& destination);

// Makes `lien` a symbolic link to `cible` in one rename: readers see the old target or the new one.
Resultat<void> pointer_lien(const std::filesystem::path& lien, const std::filesystem::path& cible);

// The link's target as written, or nullopt when `lien` is not a symbolic link.
std::optional<std::filesystem::path> cible_du_lien(const std::filesystem::path& lien);

// true for a regular file (not a link) the user may execute.
bool executable(const std::filesystem::path& chemin);

// Replaces the process with `executable`, same arguments; returns only on failure.
Resultat<void> remplacer_processus(const std::filesystem::path& executable, char** argv);

// The folder of the running program's file.
Resultat<std::filesystem::path> dossier_du_programme_lance();

// FormePaquet::Installateur: runs `installateur` silently over `dossier` and waits for it to end.
// `verifier` runs first, with the file held so that nothing can write, replace or remove it until
// the installer has ended: the installer runs only when `verifier` answers success, and its error
// is answered as it is. Elsewhere an error.
Resultat<void> executer_installateur(const std::filesystem::path& installateur, const std::filesystem::path& dossier,
                                     const std::function<Resultat<void>()>& verifier);

// The first line `executable --version` prints, within a short deadline.
Resultat<std::string> version_de(const std::filesystem::path& executable);

}  // namespace poste::plateforme::programme
