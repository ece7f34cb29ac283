/*
 * Wraps SQLite's C calls so that failures to open, prepare, step or run SQL come back as values
 * holding a code and a text. A Connexion prepares a Requete; the caller binds its parameters,
 * steps it with pas or executer, and reads columns of the current row. Requetes keep a raw handle
 * and Transactions a raw pointer to the Connexion, so it must outlive both and must not move while
 * a Transaction is open.
 */
#include "base/sqlite.hpp"

#include <utility>

namespace poste::sqlite {

namespace {
// Copies the message at once, because SQLite overwrites its buffer on the next call on that
// connection. Without a handle, only the code can supply a text.
ErreurSqlite erreur_de(sqlite3* c, int code) {
  const char* texte = c ? sqlite3_errmsg(c) : sqlite3_errstr(code);
  return ErreurSqlite{code, texte ? texte : sqlite3_errstr(code)};
}
}  // namespace

// An owned statement is finalised by stmt_ itself. A lent one must be released first, or the cache
// would be left with a finalised pointer. A moved-from Requete still has pretee_ set but a null
// statement, hence the second test.
Requete::~Requete() {
  if (!pretee_) return;
  sqlite3_stmt* s = stmt_.release();
  if (!s) return;
  sqlite3_reset(s);
  sqlite3_clear_bindings(s);
}

ErreurSqlite Requete::erreur(int code) const { return erreur_de(connexion_, code); }

Res<void> Requete::lien(int code) {
  if (code != SQLITE_OK) return std::unexpected(erreur(code));
  return {};
}

// A bind can only fail on a wrong index or out of memory: programming faults, surfaced at step time.
Requete& Requete::lier(int index, std::string_view texte) {
  // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text may die before the
  // statement is stepped.
  sqlite3_bind_text64(stmt_.get(), index, texte.data(), texte.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}
Requete& Requete::lier(int index, std::int64_t entier) {
  sqlite3_bind_int64(stmt_.get(), index, entier);
  return *this;
}
Requete& Requete::lier_blob(int index, const std::vector<unsigned char>& octets) {
  sqlite3_bind_blob64(stmt_.get(), index, octets.data(), octets.size(), SQLITE_TRANSIENT);
  return *this;
}
Requete& Requete::lier_nul(int index) {
  sqlite3_bind_null(stmt_.get(), index);
  return *this;
}
Requete& Requete::lier_ou_nul(int index, const std::optional<std::string>& texte) {
  return texte ? lier(index, std::string_view(*texte)) : lier_nul(index);
}

Res<bool> Requete::pas() {
  const int code = sqlite3_step(stmt_.get());
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return std::unexpected(erreur(code));
}

Res<void> Requete::executer() {
  for (;;) {
    auto r = pas();
    if (!r) return std::unexpected(r.error());
    if (!*r) return {};
  }
}

std::string Requete::texte(int colonne) const {
  // The text is fetched before its length: the fetch may convert the value to UTF-8, and the byte
  // count must describe the converted form.
  const auto* p = sqlite3_column_text(stmt_.get(), colonne);
  const int n = sqlite3_column_bytes(stmt_.get(), colonne);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::optional<std::string> Requete::texte_ou_nul(int colonne) const {
  if (est_nul(colonne)) return std::nullopt;
  return texte(colonne);
}

std::int64_t Requete::entier(int colonne) const { return sqlite3_column_int64(stmt_.get(), colonne); }

std::optional<std::vector<unsigned char>> Requete::blob_ou_nul(int colonne) const {
  // The type is tested before the blob is read, since a zero-length blob also yields a null
  // pointer; it becomes an empty vector, not nullopt.
  if (est_nul(colonne)) return std::nullopt;
  const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_.get(), colonne));
  const int n = sqlite3_column_bytes(stmt_.get(), colonne);
  return std::vector<unsigned char>(p, p + n);
}

bool Requete::est_nul(int colonne) const {
  return sqlite3_column_type(stmt_.get(), colonne) == SQLITE_NULL;
}

Res<Connexion> Connexion::ouvrir(const std::filesystem::path& chemin, int drapeaux) {
  sqlite3* brut = nullptr;
  // SQLite takes UTF-8 names on every system; the native form is UTF-16 on some.
  const std::u8string nom = chemin.u8string();
  const int code = sqlite3_open_v2(reinterpret_cast<const char*>(nom.c_str()), &brut, drapeaux, nullptr);
  // Takes ownership before the code is tested, as a failed open can still hand back a handle. The
  // error text is read from it before it closes.
  PtrConnexion c(brut);
  if (code != SQLITE_OK) return std::unexpected(erreur_de(brut, code));
  // Keeps codes to their primary value: a busy recovery reports 5 (SQLITE_BUSY), not 261.
  sqlite3_extended_result_codes(brut, 0);
  return Connexion(std::move(c));
}

Res<Requete> Connexion::preparer(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  const int code = sqlite3_prepare_v2(connexion_.get(), sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  PtrRequete r(stmt);
  if (code != SQLITE_OK) return std::unexpected(erreur_de(connexion_.get(), code));
  return Requete(connexion_.get(), std::move(r));
}

// A text that fails to prepare is not cached, so the next call tries again.
Res<Requete> Connexion::preparer_une_fois(std::string_view sql) {
  auto it = preparees_.find(std::string(sql));
  if (it == preparees_.end()) {
    sqlite3_stmt* stmt = nullptr;
    const int code = sqlite3_prepare_v3(connexion_.get(), sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    PtrRequete r(stmt);
    if (code != SQLITE_OK) return std::unexpected(erreur_de(connexion_.get(), code));
    it = preparees_.emplace(std::string(sql), std::move(r)).first;
  }
  return Requete(connexion_.get(), it->second.get(), Requete::Pret{});
}

Res<void> Connexion::executer(std::string_view sql) {
  // sqlite3_exec needs a terminated string, which a view does not promise. It stops at the first
  // failing statement; earlier ones keep their effect unless a transaction is rolled back.
  const std::string texte(sql);
  const int code = sqlite3_exec(connexion_.get(), texte.c_str(), nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return std::unexpected(erreur_de(connexion_.get(), code));
  return {};
}

Res<std::string> Connexion::texte_scalaire(std::string_view sql) {
  auto r = preparer(sql);
  if (!r) return std::unexpected(r.error());
  auto ligne = r->pas();
  if (!ligne) return std::unexpected(ligne.error());
  return *ligne ? r->texte(0) : std::string();
}

Res<std::int64_t> Connexion::entier_scalaire(std::string_view sql) {
  auto r = preparer(sql);
  if (!r) return std::unexpected(r.error());
  auto ligne = r->pas();
  if (!ligne) return std::unexpected(ligne.error());
  // No row and a NULL column both give 0, so callers cannot tell them apart from a stored zero.
  return *ligne ? r->entier(0) : 0;
}

std::int64_t Connexion::changements() const { return sqlite3_changes64(connexion_.get()); }

Res<Transaction> Transaction::commencer(Connexion& connexion) {
  if (auto r = connexion.executer("BEGIN"); !r) return std::unexpected(r.error());
  return Transaction(&connexion);
}

Res<Transaction> Transaction::commencer_ecriture(Connexion& connexion) {
  if (auto r = connexion.executer("BEGIN IMMEDIATE"); !r) return std::unexpected(r.error());
  return Transaction(&connexion);
}

Transaction::~Transaction() {
  // SQLite ends a transaction by itself on some errors, such as a full disk; autocommit is then
  // back on and there is nothing to roll back.
  if (connexion_ && !sqlite3_get_autocommit(connexion_->brut())) (void)connexion_->executer("ROLLBACK");
}

Res<void> Transaction::valider() {
  auto r = connexion_->executer("COMMIT");
  // Cleared on success only: after a failed COMMIT the destructor can still roll back. Once it has
  // succeeded, valider must not be called again.
  if (r) connexion_ = nullptr;
  return r;
}

}  // namespace poste::sqlite
