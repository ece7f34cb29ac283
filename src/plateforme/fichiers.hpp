// Files the station reads and writes itself: small files read whole (vault entries, the station
// identifier, the master key file, notes) and files that must never be seen half-written (backups,
// exports, copies). Such a file is written under a temporary name, flushed to the disk, then
// renamed over its final name, and the folder is flushed so that the rename lasts.
//
// Nothing here follows a link: a link planted under a temporary name is replaced, never written
// through, and a link under a name to read fails.
//
// Threads: any. Errors are the system's own text.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme {

// Who may read a file the station writes.
enum class Lecteurs {
  tous,          // 0644: what the user takes away (backups, exports)
  proprietaire,  // 0600: vault entries, keys, the station identifier
};

// The whole content, or nullopt when the file (or a folder on its path) does not exist. Only a
// regular file is read (a link, a pipe, a device or a folder fails at once instead of being
// followed or waited on), and at most `taille_max` bytes: a longer file fails.
[[nodiscard]] Resultat<std::optional<std::string>> lire_fichier_entier(const std::filesystem::path& chemin,
                                                                       std::size_t taille_max);

// Creates `chemin`, which must not exist, writes `octets`, flushes them to the disk and closes it
// (a failing close() fails too). On failure the file is removed.
[[nodiscard]] Resultat<void> ecrire_fichier_neuf(const std::filesystem::path& chemin, std::string_view octets,
                                                 Lecteurs lecteurs);

// Writes `octets` to `temporaire` (whatever carries that name is removed first), flushes it,
// renames it to `final` (replacing what is there) and flushes the folder. On failure the temporary
// file is removed.
[[nodiscard]] Resultat<void> ecrire_par_renommage(const std::filesystem::path& temporaire,
                                                  const std::filesystem::path& final, std::string_view octets,
                                                  Lecteurs lecteurs = Lecteurs::tous);

// Copies the regular file `source` (never through a link) to `temporaire`, flushes it, renames it
// to `final` and flushes the folder: `final` is the old file or the whole copy, never half of it.
[[nodiscard]] Resultat<void> copier_par_renommage(const std::filesystem::path& source,
                                                  const std::filesystem::path& temporaire,
                                                  const std::filesystem::path& final,
                                                  Lecteurs lecteurs = Lecteurs::tous);

// Renames, then flushes the folder.
[[nodiscard]] Resultat<void> renommer(const std::filesystem::path& de, const std::filesystem::path& vers);
// Renames only when nothing carries the name `vers` (checked by the system in the same step), then
// flushes the folder: what is already there is never replaced.
[[nodiscard]] Resultat<void> renommer_sans_remplacer(const std::filesystem::path& de, const std::filesystem::path& vers);

// A lock on a file, held until the object goes: exclusive (one holder) or shared (any number of
// shared holders, no exclusive one). The system drops it with the process, killed or not, so a
// lock file left behind never blocks anyone.
enum class Acces { exclusif, partage };

class [[nodiscard]] Verrou {
 public:
  Verrou(Verrou&& autre) noexcept : poignee_(autre.poignee_) { autre.poignee_ = -1; }
  Verrou& operator=(Verrou&&) = delete;
  Verrou(const Verrou&) = delete;
  ~Verrou();

 private:
  friend Resultat<std::optional<Verrou>> verrouiller(const std::filesystem::path&, Acces,
                                                     std::optional<std::chrono::milliseconds>);
  explicit Verrou(std::intptr_t poignee) : poignee_(poignee) {}
  std::intptr_t poignee_;
};

// Takes the lock of `chemin` (created for its owner alone when missing, never through a link),
// waiting for other holders at most `attente` (without it, as long as it takes). nullopt: others
// kept it for the whole wait; an error: the file could not be opened or locked.
[[nodiscard]] Resultat<std::optional<Verrou>> verrouiller(const std::filesystem::path& chemin, Acces acces,
                                                          std::optional<std::chrono::milliseconds> attente);

// Flushes a file written by someone else (SQLite) to the disk.
[[nodiscard]] Resultat<void> synchroniser_fichier(const std::filesystem::path& chemin);

// Makes renames and deletions in the folder durable; best effort (some file systems refuse fsync
// on a folder, and that does not undo the write).
void synchroniser_dossier(const std::filesystem::path& dossier);

// true when anything (file, folder, link, even a dangling one) carries that name.
bool nom_occupe(const std::filesystem::path& chemin);

// Restricts a regular file to its owner (0600), never through a link; false when it is not a
// regular file of ours to change.
bool restreindre_au_proprietaire(const std::filesystem::path& chemin);
// Restricts a folder to its owner (0700), never the target of a link planted in its place; best
// effort.
void restreindre_dossier_au_proprietaire(const std::filesystem::path& dossier);
// The folder, and the regular files directly in it, restricted to their owner; best effort. Safe
// while this process has a database in that folder open (no file of it is opened).
void restreindre_dossier_et_fichiers(const std::filesystem::path& dossier);

// Deletes the file; a file that does not exist counts as deleted.
[[nodiscard]] Resultat<void> supprimer_fichier(const std::filesystem::path& chemin);

}  // namespace poste::plateforme
