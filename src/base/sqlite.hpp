// Thin RAII layer over SQLite's C API: one connection, prepared statements with bound parameters,
// and transactions that roll back unless committed. Nothing here knows the station's tables.
//
// Failure contract: every call that can fail returns an ErreurSqlite carrying SQLite's own code and
// text; callers turn it into their sentence ("Base locale : {}" by default).
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sqlite3.h>

namespace poste::sqlite {

struct [[nodiscard]] ErreurSqlite {
  int code = SQLITE_ERROR;
  std::string texte;
};

template <class T>
using Res = std::expected<T, ErreurSqlite>;

struct FermeConnexion {
  void operator()(sqlite3* c) const noexcept { sqlite3_close_v2(c); }
};
struct FinaliseRequete {
  void operator()(sqlite3_stmt* s) const noexcept { sqlite3_finalize(s); }
};
using PtrConnexion = std::unique_ptr<sqlite3, FermeConnexion>;
using PtrRequete = std::unique_ptr<sqlite3_stmt, FinaliseRequete>;

class Connexion;

// One prepared statement. Parameters are numbered from 1 as in SQLite. A statement lent by the
// connection's cache is reset and unbound when the Requete ends, and stays with the connection.
class Requete {
 public:
  Requete(sqlite3* connexion, PtrRequete stmt) : connexion_(connexion), stmt_(std::move(stmt)) {}
  Requete(Requete&& autre) noexcept = default;
  Requete& operator=(Requete&&) = delete;
  ~Requete();

  Requete& lier(int index, std::string_view texte);
  Requete& lier(int index, std::int64_t entier);
  Requete& lier_blob(int index, const std::vector<unsigned char>& octets);
  Requete& lier_nul(int index);
  Requete& lier_ou_nul(int index, const std::optional<std::string>& texte);

  // true when a row is available, false when the statement is done.
  Res<bool> pas();
  // Runs the statement to its end, ignoring rows.
  Res<void> executer();

  std::string texte(int colonne) const;
  std::optional<std::string> texte_ou_nul(int colonne) const;
  std::int64_t entier(int colonne) const;
  std::optional<std::vector<unsigned char>> blob_ou_nul(int colonne) const;
  bool est_nul(int colonne) const;

 private:
  friend class Connexion;
  struct Pret {};
  Requete(sqlite3* connexion, sqlite3_stmt* pretee, Pret) : connexion_(connexion), stmt_(pretee), pretee_(true) {}

  ErreurSqlite erreur(int code) const;
  sqlite3* connexion_;
  PtrRequete stmt_;
  bool pretee_ = false;
  Res<void> lien(int code);
};

class Connexion {
 public:
  // Opens a file with the given SQLite flags; the handle is closed even when the open fails.
  static Res<Connexion> ouvrir(const std::filesystem::path& chemin, int drapeaux);

  Res<Requete> preparer(std::string_view sql);
  // The same statement prepared once per connection and lent again on each call, for the
  // statements run on every sale; keyed by its text. One lent statement per text at a time.
  Res<Requete> preparer_une_fois(std::string_view sql);
  // Runs one or more statements without parameters.
  Res<void> executer(std::string_view sql);
  // First column of the first row as text ("" when there is no row).
  Res<std::string> texte_scalaire(std::string_view sql);
  Res<std::int64_t> entier_scalaire(std::string_view sql);
  // Rows changed by the last insert, update or delete.
  std::int64_t changements() const;

  sqlite3* brut() const { return connexion_.get(); }

 private:
  explicit Connexion(PtrConnexion c) : connexion_(std::move(c)) {}
  PtrConnexion connexion_;
  // Declared after the connection, so finalised before it is closed.
  std::unordered_map<std::string, PtrRequete> preparees_;
};

// Deferred transaction; rolls back on destruction unless committed.
class Transaction {
 public:
  static Res<Transaction> commencer(Connexion& connexion);
  // Takes the file's write lock at once (BEGIN IMMEDIATE): what is read inside it stays true
  // until the commit, whatever another process does.
  static Res<Transaction> commencer_ecriture(Connexion& connexion);
  Transaction(Transaction&& autre) noexcept : connexion_(std::exchange(autre.connexion_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  Res<void> valider();

 private:
  explicit Transaction(Connexion* c) : connexion_(c) {}
  Connexion* connexion_;
};

}  // namespace poste::sqlite
