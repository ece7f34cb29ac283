#include "base/copies.hpp"

#include <algorithm>
#include <system_error>

#include "base/sqlite.hpp"

namespace poste {

namespace {
bool est_une_copie(const std::string& nom) {
  return nom.starts_with("poste-") && nom.ends_with(".sqlite3");
}

bool passe_le_controle(const std::filesystem::path& chemin) {
  auto c = sqlite::Connexion::ouvrir(chemin, SQLITE_OPEN_READONLY);
  if (!c) return false;
  auto verdict = c->texte_scalaire("PRAGMA quick_check");
  return verdict && *verdict == "ok";
}
}  // namespace

std::vector<CopieListee> lister_copies(const std::filesystem::path& dossier_copies) {
  std::vector<CopieListee> copies;
  std::error_code ec;
  std::filesystem::directory_iterator it(dossier_copies, ec);
  if (ec) return copies;
  for (const auto& entree : it) {
    const std::string nom = entree.path().filename().string();
    if (!est_une_copie(nom)) continue;
    std::error_code ec_taille;
    const auto taille = entree.file_size(ec_taille);
    copies.push_back({nom, ec_taille ? 0 : taille});
  }
  std::ranges::sort(copies, [](const auto& a, const auto& b) { return a.nom > b.nom; });
  return copies;
}

std::optional<std::filesystem::path> copie_saine(const std::filesystem::path& dossier_copies) {
  for (const auto& copie : lister_copies(dossier_copies)) {
    const auto chemin = dossier_copies / copie.nom;
    if (passe_le_controle(chemin)) return chemin;
  }
  return std::nullopt;
}

}  // namespace poste
