#include "base/copies.hpp"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include <fmt/format.h>

#include "base/base.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/fichiers.hpp"
#include "station/journal.hpp"
#include "texte/horodatage.hpp"
#include "texte/unicode.hpp"
#include "texte/chemins.hpp"

namespace poste {

namespace {

constexpr std::string_view PREFIXE_COPIE = "poste-";
constexpr std::string_view EXTENSION_COPIE = ".sqlite3";
// A copy is written under ".poste-….sqlite3.tmp" (SQLite adds "-journal" beside it while it
// writes) and renamed once complete; a leftover of a killed copy carries one of these names.
constexpr std::string_view PREFIXE_TEMPORAIRE = ".poste-";
constexpr std::string_view EXTENSION_TEMPORAIRE = ".tmp";
// Beside the folder, not in it: the folder holds the copies alone.
constexpr std::string_view SUFFIXE_VERROU_COPIES = ".verrou";

bool est_une_copie(std::string_view nom) { return nom.starts_with(PREFIXE_COPIE) && nom.ends_with(EXTENSION_COPIE); }

constexpr std::string_view SUFFIXE_JOURNAL = "-journal";

bool est_un_temporaire(std::string_view nom) {
  return nom.starts_with(PREFIXE_TEMPORAIRE) &&
         (nom.ends_with(EXTENSION_TEMPORAIRE) || nom.ends_with(".tmp-journal"));
}

// The rollback journal of a copy killed by an older build, which wrote under the final name.
bool est_un_journal_de_copie(std::string_view nom) {
  return nom.ends_with(SUFFIXE_JOURNAL) && est_une_copie(nom.substr(0, nom.size() - SUFFIXE_JOURNAL.size()));
}

std::uint32_t gros_boutiste(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Cheap check of a copy's completeness from its 100-byte header, without SQLite: the magic, and a
// file size that matches the page size times the page count the header gives. A copy killed while
// it was written (under its final name, by older builds) fails it, and so does an empty file.
bool copie_complete(const std::filesystem::path& chemin, std::uintmax_t taille) {
  if (taille < 512) return false;
  std::ifstream f(chemin, std::ios::binary);
  unsigned char entete[100];
  if (!f.read(reinterpret_cast<char*>(entete), sizeof entete)) return false;
  if (std::memcmp(entete, "SQLite format 3", 16) != 0) return false;
  std::uint32_t page = (std::uint32_t{entete[16]} << 8) | entete[17];
  if (page == 1) page = 65536;
  if (page < 512 || (page & (page - 1)) != 0) return false;
  const std::uint32_t pages = gros_boutiste(entete + 28);
  const bool pages_valides = pages != 0 && gros_boutiste(entete + 24) == gros_boutiste(entete + 92);
  return pages_valides ? taille == std::uintmax_t{pages} * page : taille % page == 0;
}

// A copy recovery may take: it opens read-only, passes quick_check and holds the station's schema.
// An empty or foreign file also passes quick_check; only the schema tells it apart.
bool passe_le_controle(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(chemin, SQLITE_OPEN_READONLY);
  if (!c) return false;
  auto verdict = c->texte_scalaire("PRAGMA quick_check");
  if (!verdict || *verdict != "ok") return false;
  auto version = c->entier_scalaire("PRAGMA user_version");
  auto tables = c->entier_scalaire(
      "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('ventes', 'instantanes')");
  return version && *version >= 1 && tables && *tables == 2;
}

// Keeps the six newest complete copies; deletes older ones and broken ones (a copy beside its
// rollback journal was killed while written). Deletion failures are ignored.
void elaguer(const std::filesystem::path& dossier_copies) {
  std::size_t gardees = 0;
  for (const auto& copie : lister_copies(dossier_copies)) {
    const auto chemin = dossier_copies / copie.nom;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(chemin, ec))) continue;
    const auto journal = dossier_copies / (copie.nom + std::string(SUFFIXE_JOURNAL));
    const bool interrompue = std::filesystem::exists(std::filesystem::symlink_status(journal, ec));
    if (!interrompue && copie_complete(chemin, copie.taille) && gardees < COPIES_CONSERVEES) {
      ++gardees;
      continue;
    }
    std::filesystem::remove(chemin, ec);
    if (interrompue) std::filesystem::remove(journal, ec);
  }
}

void effacer_restes(const std::filesystem::path& dossier_copies) {
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier_copies, ec);
  if (ec) return;
  for (const auto& entree : it) {
    const std::string nom = texte_chemin(entree.path().filename());
    std::error_code ec_type;
    if (entree.is_directory(ec_type)) continue;
    const bool journal_orphelin =
        est_un_journal_de_copie(nom) &&
        !std::filesystem::exists(dossier_copies / nom.substr(0, nom.size() - SUFFIXE_JOURNAL.size()), ec_type);
    if (est_un_temporaire(nom) || journal_orphelin) std::filesystem::remove(entree.path(), ec_type);
  }
}

Resultat<void> copier_sous_le_verrou(Base& base, const std::filesystem::path& dossier_donnees, std::int64_t secondes) {
  return avec_base(base, [&](sqlite::Connexion& c) {
    return creer_copie(c, dossier_donnees / NOM_DOSSIER_COPIES, secondes);
  });
}

std::string copie_impossible(std::string_view texte) { return fmt::format("Copie de la base impossible : {}", texte); }

}  // namespace

namespace {

std::int64_t numero_de(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(chemin, SQLITE_OPEN_READONLY);
  if (!c) return 0;
  auto n = c->entier_scalaire("SELECT numero FROM sequence_copies WHERE seule = 1");
  return n ? std::max<std::int64_t>(*n, 0) : 0;
}

// One more than the base's own number and than every copy's: a base put back from an older copy
// carries an older number.
Resultat<std::int64_t> numeroter(sqlite::Connexion& connexion, const std::vector<CopieListee>& copies) {
  auto dans_base = connexion.entier_scalaire("SELECT coalesce(max(numero), 0) FROM sequence_copies");
  if (!dans_base) return echec(copie_impossible(dans_base.error().texte));
  const std::int64_t numero = std::max(*dans_base, copies.empty() ? 0 : copies.front().numero) + 1;
  auto r = connexion.preparer(
      "INSERT INTO sequence_copies (seule, numero) VALUES (1, ?1) "
      "ON CONFLICT (seule) DO UPDATE SET numero = excluded.numero");
  if (!r) return echec(copie_impossible(r.error().texte));
  r->lier(1, numero);
  if (auto e = r->executer(); !e) return echec(copie_impossible(e.error().texte));
  return numero;
}

}  // namespace

std::vector<CopieListee> lister_copies(const std::filesystem::path& dossier_copies) {
  std::vector<CopieListee> copies;
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier_copies, ec);
  if (ec) return copies;
  for (const auto& entree : it) {
    const std::string nom = texte_chemin(entree.path().filename());
    if (!est_une_copie(nom)) continue;
    std::error_code ec_taille;
    const auto taille = entree.file_size(ec_taille);
    copies.push_back({nom, ec_taille ? 0 : taille, numero_de(entree.path())});
  }
  std::ranges::sort(copies, [](const auto& a, const auto& b) {
    return a.numero != b.numero ? a.numero > b.numero : a.nom > b.nom;
  });
  return copies;
}

std::optional<std::filesystem::path> copie_saine(const std::filesystem::path& dossier_copies) {
  for (const auto& copie : lister_copies(dossier_copies)) {
    const auto chemin = dossier_copies / copie.nom;
    if (passe_le_controle(chemin)) return chemin;
  }
  return std::nullopt;
}

std::string nom_copie(std::int64_t secondes) { return fmt::format("poste-{}.sqlite3", horodatage_compact(secondes)); }

Resultat<void> creer_copie(sqlite::Connexion& connexion, const std::filesystem::path& dossier_copies,
                           std::int64_t secondes) {
  if (auto r = plateforme::creer_dossier(dossier_copies); !r) return r;
  plateforme::restreindre_dossier_au_proprietaire(dossier_copies);
  // Another process copying into this folder would find its temporary file gone under it.
  auto verrou = plateforme::verrouiller(
      dossier_copies.parent_path() / chemin_utf8(texte_chemin(dossier_copies.filename()) + std::string(SUFFIXE_VERROU_COPIES)),
      plateforme::Acces::exclusif, std::nullopt);
  if (!verrou) return echec(copie_impossible(verrou.error()));
  effacer_restes(dossier_copies);
  if (auto n = numeroter(connexion, lister_copies(dossier_copies)); !n) return std::unexpected(n.error());
  const std::string nom = nom_copie(secondes);
  const auto chemin = dossier_copies / nom;
  const auto temporaire = dossier_copies / fmt::format(".{}{}", nom, EXTENSION_TEMPORAIRE);
  const std::string texte = texte_chemin(temporaire);
  if (!unicode::utf8_valide(texte)) return echec("Chemin de copie illisible.");

  // The copy exists under its final name only once complete and on the disk; a second copy in
  // the same second replaces the first, so it holds what was written in between.
  auto requete = connexion.preparer("VACUUM INTO ?1");
  if (!requete) return echec(copie_impossible(requete.error().texte));
  requete->lier(1, std::string_view(texte));
  if (auto r = requete->executer(); !r) {
    std::error_code ec;
    std::filesystem::remove(temporaire, ec);
    return echec(copie_impossible(r.error().texte));
  }
  // The copy holds the PIN hashes as the base does.
  (void)plateforme::restreindre_au_proprietaire(temporaire);
  auto r = plateforme::synchroniser_fichier(temporaire);
  if (r) r = plateforme::renommer(temporaire, chemin);
  if (!r) {
    std::error_code ec;
    std::filesystem::remove(temporaire, ec);
    return echec(copie_impossible(r.error()));
  }
  elaguer(dossier_copies);
  return {};
}

void copie_automatique(Base& base, const ReglageCopies& reglage) {
  auto dossier = reglage.dossier_donnees ? reglage.dossier_donnees() : plateforme::dossier_donnees();
  Resultat<void> r = dossier ? copier_sous_le_verrou(base, *dossier, reglage.horloge ? reglage.horloge() : secondes_maintenant())
                             : Resultat<void>(std::unexpected(dossier.error()));
  if (!r) journal::alerte("copie automatique de la base : {}", r.error());
}

CopiesAutomatiques::CopiesAutomatiques(Base& base, ReglageCopies reglage)
    : base_(base), reglage_(std::move(reglage)), fil_([this] { boucle(); }) {}

CopiesAutomatiques::~CopiesAutomatiques() {
  {
    std::lock_guard garde(verrou_);
    arret_ = true;
  }
  reveil_.notify_all();
  fil_.join();
}

void CopiesAutomatiques::boucle() {
  std::unique_lock garde(verrou_);
  while (!arret_) {
    garde.unlock();
    copie_automatique(base_, reglage_);
    garde.lock();
    reveil_.wait_for(garde, reglage_.periode, [this] { return arret_; });
  }
}

Reponse poste_copies_etat(Contexte& contexte, const Arguments&) {
  const auto dossier = contexte.dossier_donnees / NOM_DOSSIER_COPIES;
  Json copies = Json::array();
  for (const auto& c : lister_copies(dossier)) copies.push_back(Json{{"nom", c.nom}, {"octets", c.taille}});
  return Json{{"dossier", texte_chemin(dossier)}, {"copies", std::move(copies)}};
}

Reponse poste_copie_creer(Contexte& contexte, const Arguments&) {
  const auto secondes = secondes_maintenant();
  if (auto r = copier_sous_le_verrou(contexte.base, contexte.dossier_donnees, secondes); !r) {
    return std::unexpected(r.error());
  }
  return nullptr;
}

}  // namespace poste
