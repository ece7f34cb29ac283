#include "base/base.hpp"

#include <array>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "base/copies.hpp"

namespace poste {

namespace {

constexpr std::array<const char*, VERSION_SCHEMA> MIGRATIONS = {
    R"(CREATE TABLE ventes (
         reference TEXT PRIMARY KEY,
         user_id TEXT NOT NULL,
         espace TEXT NOT NULL,
         cree_le TEXT NOT NULL,
         statut TEXT NOT NULL CHECK (statut IN ('en_attente', 'refusee', 'synchronisee', 'retiree')),
         numero_definitif TEXT,
         vente_json TEXT NOT NULL,
         enregistree_le TEXT NOT NULL,
         maj_le TEXT NOT NULL
       );
       CREATE INDEX ventes_portee ON ventes (user_id, espace, statut, cree_le);
       CREATE TABLE instantanes (
         user_id TEXT NOT NULL,
         cle TEXT NOT NULL,
         contenu_json TEXT NOT NULL,
         enregistre_le TEXT NOT NULL,
         PRIMARY KEY (user_id, cle)
       );)",
    R"(CREATE TABLE reglages_poste (
         cle TEXT PRIMARY KEY CHECK (cle IN ('impression')),
         valeur_json TEXT NOT NULL,
         maj_le TEXT NOT NULL
       );)",
    R"(CREATE TABLE caissiers (
         user_id TEXT PRIMARY KEY,
         nom TEXT NOT NULL,
         pin_sel BLOB,
         pin_empreinte BLOB,
         essais_rates INTEGER NOT NULL DEFAULT 0 CHECK (essais_rates >= 0),
         vu_le TEXT NOT NULL
       );)",
};

sqlite::Res<void> migrer(sqlite::Connexion& c) {
  auto version = c.entier_scalaire("PRAGMA user_version");
  if (!version) return std::unexpected(version.error());
  for (std::int64_t numero = std::max<std::int64_t>(*version, 0) + 1; numero <= VERSION_SCHEMA; ++numero) {
    auto t = sqlite::Transaction::commencer(c);
    if (!t) return std::unexpected(t.error());
    if (auto r = c.executer(MIGRATIONS[numero - 1]); !r) return r;
    if (auto r = c.executer(fmt::format("PRAGMA user_version = {}", numero)); !r) return r;
    if (auto r = t->valider(); !r) return r;
  }
  return {};
}

sqlite::Res<void> purger(sqlite::Connexion& c) {
  auto r = c.preparer(
      "DELETE FROM ventes WHERE statut = 'synchronisee' "
      "AND maj_le < strftime('%Y-%m-%dT%H:%M:%fZ', 'now', ?1)");
  if (!r) return std::unexpected(r.error());
  r->lier(1, fmt::format("-{} days", JOURS_CONSERVATION_SYNCHRONISEES));
  return r->executer();
}

sqlite::Res<void> regler(sqlite::Connexion& c, const char* pragma, const char* attendu) {
  auto r = c.texte_scalaire(fmt::format("PRAGMA {} = {}", pragma, attendu));
  if (!r) return std::unexpected(r.error());
  return {};
}

std::int64_t secondes_systeme() {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s < 0 ? 0 : s;
}

bool renommer(const std::filesystem::path& de, const std::filesystem::path& vers) {
  std::error_code ec;
  std::filesystem::rename(de, vers, ec);
  return !ec;
}

}  // namespace

std::string message_sqlite(const sqlite::ErreurSqlite& e) { return fmt::format("Base locale : {}", e.texte); }

std::string message_erreur_interne(std::string_view quoi) {
  return fmt::format("Erreur interne du poste : {}", quoi);
}

Json EtatBase::en_json() const {
  Json j = Json::object();
  j["durable"] = durable;
  j["incident"] = incident ? Json(*incident) : Json(nullptr);
  return j;
}

EtatBase Base::etat() const {
  std::lock_guard garde(verrou_);
  return EtatBase{!cassee_ && connexion_.has_value(), incident_};
}

sqlite::Res<sqlite::Connexion> ouvrir_connexion(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(
      chemin, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!c) return c;
  sqlite3_busy_timeout(c->brut(), 5000);

  auto verdict = c->texte_scalaire("PRAGMA quick_check");
  if (!verdict) return std::unexpected(verdict.error());
  if (*verdict != "ok") return std::unexpected(sqlite::ErreurSqlite{SQLITE_CORRUPT, *verdict});

  for (auto [pragma, valeur] : {std::pair{"journal_mode", "WAL"}, {"synchronous", "FULL"}, {"foreign_keys", "ON"}}) {
    if (auto r = regler(*c, pragma, valeur); !r) return std::unexpected(r.error());
  }
  if (auto r = migrer(*c); !r) return std::unexpected(r.error());
  if (auto r = purger(*c); !r) return std::unexpected(r.error());
  return c;
}

std::unique_ptr<Base> ouvrir_base(const std::filesystem::path& dossier,
                                  const std::function<std::int64_t()>& maintenant) {
  const auto chemin = dossier / NOM_FICHIER_BASE;
  auto premiere = ouvrir_connexion(chemin);
  if (premiere) return std::make_unique<Base>(std::nullopt, std::move(*premiere));
  const std::string erreur = premiere.error().texte;

  const std::int64_t n = maintenant ? std::max<std::int64_t>(maintenant(), 0) : secondes_systeme();
  const std::string nom_de_cote = fmt::format("{}.illisible-{}", NOM_FICHIER_BASE, n);
  const auto de_cote = dossier / nom_de_cote;
  if (!renommer(chemin, de_cote)) {
    return std::make_unique<Base>(fmt::format("La base locale est illisible ({}).", erreur), std::nullopt);
  }
  for (const char* suffixe : {"-wal", "-shm"}) {
    renommer(dossier / (std::string(NOM_FICHIER_BASE) + suffixe), dossier / (nom_de_cote + suffixe));
  }

  const std::string incident = fmt::format(
      "La base locale était illisible ({}). Elle a été mise de côté dans {} : si des ventes n'avaient "
      "pas été synchronisées, contactez le support.",
      erreur, de_cote.string());

  if (auto copie = copie_saine(dossier / NOM_DOSSIER_COPIES)) {
    std::error_code ec;
    std::filesystem::copy_file(*copie, chemin, std::filesystem::copy_options::overwrite_existing, ec);
    if (!ec) {
      if (auto reprise = ouvrir_connexion(chemin)) {
        return std::make_unique<Base>(fmt::format("{} Le poste a repris sa dernière copie automatique saine ({}) : une vente "
                                "encaissée après cette copie a pu ne pas être reprise.",
                                incident, copie->filename().string()),
                    std::move(*reprise));
      }
      // The failed attempt may have left companions; a new base must not pick them up.
      for (const char* suffixe : {"", "-wal", "-shm"}) {
        std::filesystem::remove(dossier / (std::string(NOM_FICHIER_BASE) + suffixe), ec);
      }
    }
  }

  auto neuve = ouvrir_connexion(chemin);
  if (neuve) return std::make_unique<Base>(incident, std::move(*neuve));
  return std::make_unique<Base>(incident, std::nullopt);
}

}  // namespace poste
