#include "base/base.hpp"

#include <array>
#include <chrono>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "base/copies.hpp"
#include "plateforme/fichiers.hpp"
#include "texte/chemins.hpp"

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
    // The history reads the newest changes of a scope first: without this index it sorts every
    // synchronised sale of the last 30 days.
    R"(CREATE INDEX ventes_historique ON ventes (user_id, espace, maj_le)
         WHERE statut IN ('synchronisee', 'retiree');)",
    // The copies' order: a clock put right must not leave older copies looking newer.
    R"(CREATE TABLE sequence_copies (
         seule INTEGER PRIMARY KEY CHECK (seule = 1),
         numero INTEGER NOT NULL
       );)",
};

std::int64_t version_lue(sqlite::Res<std::int64_t> v) { return std::max<std::int64_t>(*v, 0); }

// Each migration under the file's write lock, the version read again inside it: another program
// opening the same new file at the same moment may have applied it first.
sqlite::Res<void> migrer(sqlite::Connexion& c) {
  auto version = c.entier_scalaire("PRAGMA user_version");
  if (!version) return std::unexpected(version.error());
  for (std::int64_t numero = version_lue(version) + 1; numero <= VERSION_SCHEMA; ++numero) {
    auto t = sqlite::Transaction::commencer_ecriture(c);
    if (!t) return std::unexpected(t.error());
    auto relue = c.entier_scalaire("PRAGMA user_version");
    if (!relue) return std::unexpected(relue.error());
    if (version_lue(relue) >= numero) continue;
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

}  // namespace

std::string message_sqlite(const sqlite::ErreurSqlite& e) {
  if ((e.code & 0xff) == SQLITE_FULL) {
    return fmt::format("Base locale : le disque du poste est plein, rien n'a été enregistré ({})", e.texte);
  }
  return fmt::format("Base locale : {}", e.texte);
}

bool base_abimee(const sqlite::ErreurSqlite& e) {
  const int primaire = e.code & 0xff;
  return primaire == SQLITE_NOTADB || primaire == SQLITE_CORRUPT;
}

std::string message_ouverture(const sqlite::ErreurSqlite& e, bool disque_plein) {
  switch (e.code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
      if (disque_plein || (e.code & 0xff) == SQLITE_FULL) {
        return fmt::format(
            "Le disque du poste est plein : la base locale n'a pas pu s'ouvrir et reste en place ({}). Libérez de la "
            "place, puis redémarrez le poste.",
            e.texte);
      }
      return fmt::format(
          "La base locale n'a pas pu être lue sur le disque et reste en place ({}). Redémarrez le poste ; si cela se "
          "répète, contactez le support.",
          e.texte);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return fmt::format(
          "La base locale est tenue par un autre programme et reste en place ({}). Fermez ce programme, puis "
          "redémarrez le poste.",
          e.texte);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
      return fmt::format(
          "La base locale est inaccessible et reste en place ({}). Vérifiez les droits sur le dossier du poste, puis "
          "redémarrez le poste.",
          e.texte);
    default:
      return fmt::format("La base locale est illisible ({}).", e.texte);
  }
}

std::string message_erreur_interne(std::string_view quoi) {
  return fmt::format("Erreur interne du poste : {}", quoi);
}

Json EtatBase::en_json() const {
  Json j = Json::object();
  j["durable"] = durable;
  j["incident"] = incident ? Json(*incident) : Json(nullptr);
  return j;
}

EtatBase Base::etat() const { return EtatBase{!cassee_ && connectee_, incident_}; }

sqlite::Res<sqlite::Connexion> ouvrir_connexion(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(
      chemin, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!c) return c;
  sqlite3_busy_timeout(c->brut(), 5000);
  // A file that fails to open keeps its write-ahead journal as it is: without this, closing the
  // failed connection would checkpoint the journal into the damaged file and delete it.
  sqlite3_db_config(c->brut(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  auto verdict = c->texte_scalaire("PRAGMA quick_check");
  if (!verdict) return std::unexpected(verdict.error());
  if (*verdict != "ok") return std::unexpected(sqlite::ErreurSqlite{SQLITE_CORRUPT, *verdict});

  for (auto [pragma, valeur] : {std::pair{"journal_mode", "WAL"}, {"synchronous", "FULL"}, {"foreign_keys", "ON"}}) {
    if (auto r = regler(*c, pragma, valeur); !r) return std::unexpected(r.error());
  }
  if (auto r = migrer(*c); !r) return std::unexpected(r.error());
  if (auto r = purger(*c); !r) return std::unexpected(r.error());
  sqlite3_db_config(c->brut(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  return c;
}

namespace {

// Recovery leaves two small files beside the base, both written through a flushed temporary file
// and a rename:
//   poste.sqlite3.reprise   recovery under way: the set-aside name and the first error, written
//                           before anything is moved; the next start finishes a recovery that was
//                           killed, instead of taking the missing file for a first start
//   poste.sqlite3.incident  the incident sentence not told yet: written before the recovery is
//                           declared done, removed once base_etat has given it to the till
// While the first exists, whatever lies at poste.sqlite3 after the set-aside is a half-done
// restore and is thrown away; the copies are never touched.
constexpr const char* SUFFIXE_REPRISE = ".reprise";
constexpr const char* SUFFIXE_INCIDENT = ".incident";
constexpr std::size_t TAILLE_MAX_NOTE = 64 * 1024;

struct Reprise {
  std::string de_cote;  // file name of the set-aside base, in the data folder
  std::string erreur;   // why the base could not be opened
};

std::filesystem::path compagnon(const std::filesystem::path& dossier, std::string_view suffixe) {
  return dossier / (std::string(NOM_FICHIER_BASE) + std::string(suffixe));
}

std::optional<std::string> lire_note(const std::filesystem::path& chemin) {
  auto r = plateforme::lire_fichier_entier(chemin, TAILLE_MAX_NOTE);
  if (!r || !*r) return std::nullopt;
  return std::move(**r);
}

Resultat<void> ecrire_note(const std::filesystem::path& chemin, std::string_view texte) {
  return plateforme::ecrire_par_renommage(chemin_utf8(texte_chemin(chemin) + ".tmp"), chemin, texte,
                                          plateforme::Lecteurs::proprietaire);
}

void effacer(const std::filesystem::path& chemin) {
  std::error_code ec;
  std::filesystem::remove(chemin, ec);
}

std::optional<Reprise> lire_reprise(const std::filesystem::path& dossier) {
  const auto texte = lire_note(compagnon(dossier, SUFFIXE_REPRISE));
  if (!texte) return std::nullopt;
  const auto j = Json::parse(*texte, nullptr, false);
  if (j.is_object() && j.contains("deCote") && j["deCote"].is_string() && j.contains("erreur") &&
      j["erreur"].is_string()) {
    Reprise r{j["deCote"].get<std::string>(), j["erreur"].get<std::string>()};
    // Only a name of the set-aside form, in the data folder itself.
    if (r.de_cote.starts_with(std::string(NOM_FICHIER_BASE) + ".illisible-") &&
        r.de_cote.find_first_of("/\\") == std::string::npos) {
      return r;
    }
  }
  effacer(compagnon(dossier, SUFFIXE_REPRISE));  // not ours: a recovery starts afresh
  return std::nullopt;
}

// An empty main file is what SQLite leaves when a first start is killed before the schema is
// written, and then there is nothing to lose; with a journal or copies beside it, it is a damaged
// base. SQLite itself would open it as a new base and delete its journal.
bool vide_et_abimee(const std::filesystem::path& dossier) {
  std::error_code ec;
  const auto chemin = compagnon(dossier, "");
  if (!std::filesystem::is_regular_file(chemin, ec) || std::filesystem::file_size(chemin, ec) != 0 || ec) return false;
  const auto wal = compagnon(dossier, "-wal");
  const bool journal = std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0 && !ec;
  return journal || !lister_copies(dossier / NOM_DOSSIER_COPIES).empty();
}

sqlite::Res<sqlite::Connexion> premiere_ouverture(const std::filesystem::path& dossier) {
  if (vide_et_abimee(dossier)) return std::unexpected(sqlite::ErreurSqlite{SQLITE_NOTADB, "fichier vide"});
  return ouvrir_connexion(compagnon(dossier, ""));
}

// "poste.sqlite3.illisible-N", else N.2, N.3…: the first name free for the base and both its
// companions. A till that always boots at the same instant sets aside in the same second.
constexpr int RANGS_DE_COTE = 100;

std::optional<std::string> nom_de_cote_libre(const std::filesystem::path& dossier, std::int64_t n) {
  for (int rang = 1; rang <= RANGS_DE_COTE; ++rang) {
    const auto nom = rang == 1 ? fmt::format("{}.illisible-{}", NOM_FICHIER_BASE, n)
                               : fmt::format("{}.illisible-{}.{}", NOM_FICHIER_BASE, n, rang);
    if (!plateforme::nom_occupe(dossier / nom) && !plateforme::nom_occupe(dossier / (nom + "-wal")) &&
        !plateforme::nom_occupe(dossier / (nom + "-shm"))) {
      return nom;
    }
  }
  return std::nullopt;
}

// Moves the base and its companions to the set-aside name, the companions first: a set-aside
// name that exists therefore means the journal went with it. Undone when the base cannot move.
// Nothing already there is ever replaced.
bool mettre_de_cote(const std::filesystem::path& dossier, const std::string& de_cote) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(compagnon(dossier, ""), ec))) return true;
  std::vector<std::string> deplaces;
  for (const char* suffixe : {"-wal", "-shm"}) {
    if (plateforme::renommer_sans_remplacer(compagnon(dossier, suffixe), dossier / (de_cote + suffixe))) {
      deplaces.push_back(suffixe);
    }
  }
  if (plateforme::renommer_sans_remplacer(compagnon(dossier, ""), dossier / de_cote)) return true;
  for (const auto& suffixe : deplaces) {
    (void)plateforme::renommer_sans_remplacer(dossier / (de_cote + suffixe), compagnon(dossier, suffixe));
  }
  return false;
}

void effacer_base_et_compagnons(const std::filesystem::path& dossier) {
  for (const char* suffixe : {"", "-wal", "-shm"}) effacer(compagnon(dossier, suffixe));
  plateforme::synchroniser_dossier(dossier);
}

// Puts the newest healthy copy back at poste.sqlite3 (complete or not at all) and opens it.
std::optional<std::pair<sqlite::Connexion, std::string>> reprendre_copie(const std::filesystem::path& dossier) {
  auto copie = copie_saine(dossier / NOM_DOSSIER_COPIES);
  if (!copie) return std::nullopt;
  if (!plateforme::copier_par_renommage(*copie, compagnon(dossier, ".tmp"), compagnon(dossier, ""),
                                       plateforme::Lecteurs::proprietaire)) {
    return std::nullopt;
  }
  if (auto reprise = ouvrir_connexion(compagnon(dossier, ""))) {
    return std::pair{std::move(*reprise), texte_chemin(copie->filename())};
  }
  // The failed attempt may have left companions; a new base must not pick them up.
  effacer_base_et_compagnons(dossier);
  return std::nullopt;
}

// An incident from an earlier start that the till has not shown yet comes first.
std::string avec_incident_en_attente(const std::filesystem::path& dossier, std::string incident) {
  auto ancien = lire_note(compagnon(dossier, SUFFIXE_INCIDENT));
  if (!ancien || ancien->empty() || *ancien == incident) return incident;
  return *ancien + " " + incident;
}


// The file is only near a full disk when the open failed on a write: say "full", not "I/O".
bool disque_plein(const std::filesystem::path& dossier) {
  std::error_code ec;
  const auto place = std::filesystem::space(dossier, ec);
  return !ec && place.available < 1024 * 1024;
}

struct Ouverture {
  std::optional<std::string> incident;
  std::optional<sqlite::Connexion> connexion;
  std::optional<std::filesystem::path> incident_a_dire;
};

Ouverture ouvrir_sous_verrou(const std::filesystem::path& dossier, const std::function<std::int64_t()>& maintenant);

// Beside a running station: its base as it is. Whatever fails, that station is using the file.
Ouverture ouvrir_a_cote(const std::filesystem::path& dossier) {
  auto c = ouvrir_connexion(compagnon(dossier, ""));
  if (c) return {std::nullopt, std::move(*c), std::nullopt};
  return {message_ouverture(c.error(), disque_plein(dossier)), std::nullopt, std::nullopt};
}

}  // namespace

void Base::incident_dit() {
  // Not the connection's lock: base_etat runs on the main thread, and a copy may hold that one.
  std::lock_guard garde(verrou_incident_);
  if (!incident_a_dire_) return;
  if (plateforme::supprimer_fichier(*incident_a_dire_)) plateforme::synchroniser_dossier(incident_a_dire_->parent_path());
  incident_a_dire_.reset();
}

std::unique_ptr<Base> ouvrir_base(const std::filesystem::path& dossier,
                                  const std::function<std::int64_t()>& maintenant) {
  // Older folders were readable by every local user, and the base holds the PIN hashes.
  plateforme::restreindre_dossier_et_fichiers(dossier);
  plateforme::restreindre_dossier_et_fichiers(dossier / NOM_DOSSIER_COPIES);
  const auto inaccessible = [](const std::string& texte) {
    return std::make_unique<Base>(fmt::format("Base locale indisponible : dossier du poste inaccessible : {}", texte),
                                  std::nullopt);
  };
  auto ouverture = plateforme::verrouiller(dossier / NOM_VERROU_OUVERTURE, plateforme::Acces::exclusif, ATTENTE_OUVERTURE);
  if (!ouverture) return inaccessible(ouverture.error());
  if (!*ouverture) return std::make_unique<Base>(MSG_OUVERTURE_OCCUPEE, std::nullopt);
  // Nobody takes poste.verrou exclusively outside an open, and this open has the folder to itself:
  // between letting it go and taking it shared, nobody else can take it.
  auto seul = plateforme::verrouiller(dossier / NOM_VERROU_DOSSIER, plateforme::Acces::exclusif, std::chrono::milliseconds(0));
  if (!seul) return inaccessible(seul.error());
  const bool seule = seul->has_value();
  Ouverture o;
  if (seule) {
    o = ouvrir_sous_verrou(dossier, maintenant);
    seul->reset();
  }
  auto partage = plateforme::verrouiller(dossier / NOM_VERROU_DOSSIER, plateforme::Acces::partage, std::chrono::milliseconds(0));
  if (!partage || !*partage) return inaccessible(partage ? "verrou du dossier tenu" : partage.error());
  if (!seule) o = ouvrir_a_cote(dossier);
  // SQLite gives the base's companions the base's own mode; a new base was made with the umask's.
  plateforme::restreindre_dossier_et_fichiers(dossier);
  return std::make_unique<Base>(std::move(o.incident), std::move(o.connexion), std::move(o.incident_a_dire),
                                std::move(**partage));
}

namespace {

Ouverture ouvrir_sous_verrou(const std::filesystem::path& dossier, const std::function<std::int64_t()>& maintenant) {
  const auto chemin = compagnon(dossier, "");
  const auto note_incident = compagnon(dossier, SUFFIXE_INCIDENT);
  auto reprise = lire_reprise(dossier);
  const bool reprise_interrompue = reprise.has_value();
  if (!reprise) {
    auto premiere = premiere_ouverture(dossier);
    auto en_attente = lire_note(note_incident);
    const bool a_dire = en_attente && !en_attente->empty();
    if (premiere) {
      if (a_dire) return {std::move(*en_attente), std::move(*premiere), note_incident};
      return {std::nullopt, std::move(*premiere), std::nullopt};
    }
    // Busy, locked, full, unreadable disk, no right: the base is sound, or cannot be told from a
    // sound one, and moving it would take its sales out of the queue.
    if (!base_abimee(premiere.error())) {
      auto incident = avec_incident_en_attente(dossier, message_ouverture(premiere.error(), disque_plein(dossier)));
      return {std::move(incident), std::nullopt, a_dire ? std::optional(note_incident) : std::nullopt};
    }
    const std::int64_t n = maintenant ? std::max<std::int64_t>(maintenant(), 0) : secondes_systeme();
    const auto de_cote = nom_de_cote_libre(dossier, n);
    if (!de_cote) return {fmt::format("La base locale est illisible ({}).", premiere.error().texte), std::nullopt, std::nullopt};
    reprise = Reprise{*de_cote, premiere.error().texte};
    const Json note{{"deCote", reprise->de_cote}, {"erreur", reprise->erreur}};
    // Nothing is moved unless the next start can tell where it went.
    if (!ecrire_note(compagnon(dossier, SUFFIXE_REPRISE), note.dump())) {
      return {fmt::format("La base locale est illisible ({}).", reprise->erreur), std::nullopt, std::nullopt};
    }
  }

  const auto de_cote = dossier / reprise->de_cote;
  std::error_code ec;
  if (reprise_interrompue && std::filesystem::is_regular_file(std::filesystem::symlink_status(de_cote, ec))) {
    effacer_base_et_compagnons(dossier);  // a restore that was killed half-way
  } else if (!mettre_de_cote(dossier, reprise->de_cote)) {
    effacer(compagnon(dossier, SUFFIXE_REPRISE));
    return {fmt::format("La base locale est illisible ({}).", reprise->erreur), std::nullopt, std::nullopt};
  }

  std::string incident = fmt::format(
      "La base locale était illisible ({}). Elle a été mise de côté dans {} : si des ventes n'avaient "
      "pas été synchronisées, contactez le support.",
      reprise->erreur, texte_chemin(de_cote));
  std::optional<sqlite::Connexion> connexion;
  if (auto copie = reprendre_copie(dossier)) {
    incident = fmt::format(
        "{} Le poste a repris sa dernière copie automatique saine ({}) : une vente encaissée après cette copie a pu "
        "ne pas être reprise.",
        incident, copie->second);
    connexion = std::move(copie->first);
  } else if (auto neuve = ouvrir_connexion(chemin)) {
    connexion = std::move(*neuve);
  }

  // The incident is on the disk before the recovery counts as done: a kill from here on still
  // has it told at the next start.
  incident = avec_incident_en_attente(dossier, std::move(incident));
  const bool note_ecrite = ecrire_note(note_incident, incident).has_value();
  effacer(compagnon(dossier, SUFFIXE_REPRISE));
  plateforme::synchroniser_dossier(dossier);
  return {std::move(incident), std::move(connexion), note_ecrite ? std::optional(note_incident) : std::nullopt};
}

}  // namespace

}  // namespace poste
