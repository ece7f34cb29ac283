// The station's local database: the file poste.sqlite3 in the station data folder, its schema,
// the single shared connection and its lock.
//
// Schema (user_version counts the migrations applied; 5 for this schema):
//   1  ventes(reference PK, user_id, espace, cree_le, statut, numero_definitif, vente_json,
//             enregistree_le, maj_le) + index ventes_portee(user_id, espace, statut, cree_le);
//      instantanes(user_id, cle, contenu_json, enregistre_le) PK (user_id, cle)
//   2  reglages_poste(cle PK in ('impression'), valeur_json, maj_le)
//   3  caissiers(user_id PK, nom, pin_sel, pin_empreinte, essais_rates >= 0, vu_le)
//   4  index ventes_historique(user_id, espace, maj_le) of the synchronised and retired sales
//      (the history's order; file_historique's WHERE must keep its statut term word for word)
//   5  sequence_copies(seule PK = 1, numero): the number of the last automatic copy, which the
//      copy itself carries; copies are ordered by it, never by the clock
// Every time stamp is written by SQLite as strftime('%Y-%m-%dT%H:%M:%fZ','now'), so they compare
// as text.
//
// Start-up never fails. Processes of the station open a data folder one at a time (the lock
// poste.ouverture.verrou, held for the open only), and each keeps the lock poste.verrou shared for
// as long as its Base lives. Only a process alone on the folder (poste.verrou free) may recover;
// one beside a running station opens the base as it is, through SQLite's own locks, and moves
// nothing whatever fails. A file SQLite calls damaged or not a database (an empty one beside
// a journal or copies included) is set aside as poste.sqlite3.illisible-N (with its -wal and -shm;
// N.2, N.3… when the name is taken: a set-aside never replaces a file), then the newest healthy
// automatic copy is restored, else a new empty base is created. Any other failure (busy, locked,
// full, I/O, read-only, cannot open) moves nothing: the station runs without a base. Either way
// the Base carries the French incident sentence; a recovery's incident is repeated by later
// starts until base_etat has told it. A start killed at any moment of a recovery finishes it at
// the next start (see base.cpp). The data folder and its files are kept for the user alone.
//
// Threads: any. One lock serialises every use of the connection; an operation that throws while
// holding it breaks the lock for the rest of the run. etat() never waits for that lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>

#include "base/sqlite.hpp"
#include "commun.hpp"
#include "plateforme/fichiers.hpp"

namespace poste {

inline constexpr const char* MSG_BASE_VERROUILLEE = "Base locale verrouillée par une erreur précédente.";
inline constexpr const char* MSG_BASE_INDISPONIBLE = "Base locale indisponible sur ce poste.";
inline constexpr int VERSION_SCHEMA = 5;
inline constexpr int JOURS_CONSERVATION_SYNCHRONISEES = 30;
inline constexpr const char* NOM_FICHIER_BASE = "poste.sqlite3";
inline constexpr const char* NOM_DOSSIER_COPIES = "copies";
inline constexpr const char* NOM_VERROU_DOSSIER = "poste.verrou";
inline constexpr const char* NOM_VERROU_OUVERTURE = "poste.ouverture.verrou";
// How long a start waits for another process's start on the same folder (a recovery copies a
// whole base back) before it gives up.
inline constexpr std::chrono::milliseconds ATTENTE_OUVERTURE{30000};
inline constexpr const char* MSG_OUVERTURE_OCCUPEE =
    "Base locale indisponible : un autre programme du poste ouvre ce dossier depuis trop longtemps. Redémarrez "
    "le poste.";

// "Base locale : {}" with SQLite's text: the default wording of a failed statement; a full disk
// is called full.
std::string message_sqlite(const sqlite::ErreurSqlite& e);

// The start's sentence for a base that could not be opened and was left where it is.
std::string message_ouverture(const sqlite::ErreurSqlite& e, bool disque_plein);

// Only a file SQLite calls damaged or not a database may be set aside.
bool base_abimee(const sqlite::ErreurSqlite& e);

// Opens any database file the station's way: quick_check must answer "ok", WAL, synchronous
// FULL, foreign keys, then the missing migrations (each in its own transaction) and the purge of
// synchronised sales older than 30 days.
sqlite::Res<sqlite::Connexion> ouvrir_connexion(const std::filesystem::path& chemin);

struct EtatBase {
  bool durable = false;
  std::optional<std::string> incident;
  Json en_json() const;
};

class Base {
 public:
  // `incident_a_dire`: the file that keeps the incident for the next start until it is told.
  Base(std::optional<std::string> incident, std::optional<sqlite::Connexion> connexion,
       std::optional<std::filesystem::path> incident_a_dire = std::nullopt,
       std::optional<plateforme::Verrou> verrou_dossier = std::nullopt)
      : incident_(std::move(incident)),
        connectee_(connexion.has_value()),
        connexion_(std::move(connexion)),
        incident_a_dire_(std::move(incident_a_dire)),
        verrou_dossier_(std::move(verrou_dossier)) {}
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  const std::optional<std::string>& incident() const { return incident_; }
  // Never fails and never waits for the lock (a copy may hold it for long): the main thread asks.
  EtatBase etat() const;
  // The till has been given the incident: later starts no longer carry it. Once per run.
  void incident_dit();

  // Runs op(connexion) under the lock. See avec_base below.
  template <class Op>
  auto avec(Op&& op) -> std::invoke_result_t<Op, sqlite::Connexion&>;

 private:
  const std::optional<std::string> incident_;
  const bool connectee_;
  mutable std::mutex verrou_;
  std::atomic_bool cassee_{false};
  std::optional<sqlite::Connexion> connexion_;
  std::mutex verrou_incident_;
  std::optional<std::filesystem::path> incident_a_dire_;
  std::optional<plateforme::Verrou> verrou_dossier_;
};

// The only way into the database. op receives the connection and returns a Resultat<T>; the
// answer is op's, or the broken-lock / no-connection sentence. An exception escaping op breaks
// the lock for good and is answered as an internal error.
template <class Op>
auto avec_base(Base& base, Op&& op) -> std::invoke_result_t<Op, sqlite::Connexion&> {
  return base.avec(std::forward<Op>(op));
}

std::string message_erreur_interne(std::string_view quoi);

template <class Op>
auto Base::avec(Op&& op) -> std::invoke_result_t<Op, sqlite::Connexion&> {
  std::lock_guard garde(verrou_);
  if (cassee_) return echec(MSG_BASE_VERROUILLEE);
  if (!connexion_) return echec(MSG_BASE_INDISPONIBLE);
  try {
    return std::invoke(std::forward<Op>(op), *connexion_);
  } catch (const std::exception& e) {
    cassee_ = true;
    return echec(message_erreur_interne(e.what()));
  } catch (...) {
    cassee_ = true;
    return echec(message_erreur_interne("exception inconnue"));
  }
}

// Start-up open with set-aside and recovery; never fails. `maintenant` gives the whole seconds
// since 1970 used to name the set-aside files (tests pass their own clock).
std::unique_ptr<Base> ouvrir_base(const std::filesystem::path& dossier_donnees,
                 const std::function<std::int64_t()>& maintenant = {});

}  // namespace poste
