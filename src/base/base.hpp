// The station's local database: the file poste.sqlite3 in the station data folder, its schema,
// the single shared connection and its lock.
//
// Schema (user_version counts the migrations applied; 4 for this schema):
//   1  ventes(reference PK, user_id, espace, cree_le, statut, numero_definitif, vente_json,
//             enregistree_le, maj_le) + index ventes_portee(user_id, espace, statut, cree_le);
//      instantanes(user_id, cle, contenu_json, enregistre_le) PK (user_id, cle)
//   2  reglages_poste(cle PK in ('impression'), valeur_json, maj_le)
//   3  caissiers(user_id PK, nom, pin_sel, pin_empreinte, essais_rates >= 0, vu_le)
//   4  index ventes_historique(user_id, espace, maj_le) of the synchronised and retired sales
//      (the history's order; file_historique's WHERE must keep its statut term word for word)
// Every time stamp is written by SQLite as strftime('%Y-%m-%dT%H:%M:%fZ','now'), so they compare
// as text.
//
// Start-up never fails: an unreadable file (an empty one beside a journal or copies included) is
// set aside as poste.sqlite3.illisible-N (with its -wal and -shm), then the newest healthy
// automatic copy is restored, else a new empty base is created; the Base then carries the French
// incident sentence, which later starts repeat until base_etat has told it. A start killed at any
// moment of this finishes the recovery at the next start (see base.cpp).
//
// Threads: any. One lock serialises every use of the connection; an operation that throws while
// holding it breaks the lock for the rest of the run.
#pragma once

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

namespace poste {

inline constexpr const char* MSG_BASE_VERROUILLEE = "Base locale verrouillée par une erreur précédente.";
inline constexpr const char* MSG_BASE_INDISPONIBLE = "Base locale indisponible sur ce poste.";
inline constexpr int VERSION_SCHEMA = 4;
inline constexpr int JOURS_CONSERVATION_SYNCHRONISEES = 30;
inline constexpr const char* NOM_FICHIER_BASE = "poste.sqlite3";
inline constexpr const char* NOM_DOSSIER_COPIES = "copies";

// "Base locale : {}" with SQLite's text: the default wording of a failed statement.
std::string message_sqlite(const sqlite::ErreurSqlite& e);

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
       std::optional<std::filesystem::path> incident_a_dire = std::nullopt)
      : incident_(std::move(incident)), connexion_(std::move(connexion)), incident_a_dire_(std::move(incident_a_dire)) {}
  Base(const Base&) = delete;
  Base& operator=(const Base&) = delete;

  const std::optional<std::string>& incident() const { return incident_; }
  // Never fails; holds the lock only to read two values.
  EtatBase etat() const;
  // The till has been given the incident: later starts no longer carry it. Once per run.
  void incident_dit();

  // Runs op(connexion) under the lock. See avec_base below.
  template <class Op>
  auto avec(Op&& op) -> std::invoke_result_t<Op, sqlite::Connexion&>;

 private:
  const std::optional<std::string> incident_;
  mutable std::mutex verrou_;
  bool cassee_ = false;
  std::optional<sqlite::Connexion> connexion_;
  std::optional<std::filesystem::path> incident_a_dire_;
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
