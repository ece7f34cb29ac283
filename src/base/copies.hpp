// Automatic copies of the station's base: the folder `copies` in the station data folder, one
// copy at start-up and every hour, the six newest kept; recovery at start-up picks the newest
// healthy one. A copy is a file named "poste-YYYYMMDD-HHMMSS.sqlite3" (UTC) that carries its own
// number (table sequence_copies, one more than any copy before it): copies are ordered by that
// number, never by the clock, whose time may have been wrong when a copy was named; copies of
// older builds, without a number, come after, by name. Anything else in the folder is ignored
// and never deleted. A copy is never modified once written; only pruning deletes copies. Copies
// into one folder are taken one at a time, whatever process takes them (the lock copies.verrou beside
// the folder).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/sqlite.hpp"
#include "commun.hpp"

namespace poste {

class Base;
class Arguments;
struct Contexte;

inline constexpr std::size_t COPIES_CONSERVEES = 6;
inline constexpr std::chrono::seconds PERIODE_COPIES{3600};

struct CopieListee {
  std::string nom;
  std::uintmax_t taille = 0;
  std::int64_t numero = 0;  // 0: a copy of an older build, or one that does not open
};

// Copies newest first (by number, then names in descending byte order). A missing or unreadable
// folder gives an empty list.
std::vector<CopieListee> lister_copies(const std::filesystem::path& dossier_copies);

// Path of the newest copy that opens read-only, whose quick_check answers "ok" and that holds the
// station's schema. Runs at start-up only, before any command; damaged copies are skipped and
// left in place.
std::optional<std::filesystem::path> copie_saine(const std::filesystem::path& dossier_copies);

// "poste-YYYYMMDD-HHMMSS.sqlite3" for `secondes` since 1970 (UTC).
std::string nom_copie(std::int64_t secondes);

// Numbers the copy in the base, then copies the whole base (what is still in the write-ahead
// journal included) with `vacuum into` to a temporary name, restricts it to its owner, flushes it
// and renames it to its copy name, then keeps the six newest complete copies (broken ones and
// leftovers of killed copies are deleted; the copy just taken is the newest). A second copy
// within the same second replaces the first under the same name. Must run under the Base lock
// (through avec_base), so no sale is written while the copy runs. A failed copy prunes nothing.
[[nodiscard]] Resultat<void> creer_copie(sqlite::Connexion& connexion, const std::filesystem::path& dossier_copies,
                           std::int64_t secondes);

// One automatic copy as the hourly thread takes it: resolve the data folder, read the clock, copy
// under the lock; a failure is logged at level Warning ("copie automatique de la base : {}").
struct ReglageCopies {
  std::chrono::milliseconds periode = PERIODE_COPIES;
  std::function<Resultat<std::filesystem::path>()> dossier_donnees;  // default: the station's
  std::function<std::int64_t()> horloge;                              // default: the system clock
};
void copie_automatique(Base& base, const ReglageCopies& reglage);

// The copy thread: one copy as soon as it starts, then one every period. The station starts it in
// its setup hook and keeps it for the whole run; the base must outlive it. Destroying it wakes
// and joins the thread (between two copies, never during one).
class CopiesAutomatiques {
 public:
  explicit CopiesAutomatiques(Base& base, ReglageCopies reglage = {});
  ~CopiesAutomatiques();
  CopiesAutomatiques(const CopiesAutomatiques&) = delete;
  CopiesAutomatiques& operator=(const CopiesAutomatiques&) = delete;

 private:
  void boucle();
  Base& base_;
  ReglageCopies reglage_;
  std::mutex verrou_;
  std::condition_variable reveil_;
  bool arret_ = false;
  std::thread fil_;
};

// Commands (async).
// poste_copies_etat: {dossier, copies: [{nom, octets}…]} newest first; takes no lock.
Reponse poste_copies_etat(Contexte& contexte, const Arguments& arguments);
// poste_copie_creer: one copy now, under the lock; null or the sentence.
Reponse poste_copie_creer(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
