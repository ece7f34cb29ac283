// XDG user directories: $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config/user-dirs.dirs), lines
// of the form XDG_DOWNLOAD_DIR="$HOME/Téléchargements" or XDG_DOCUMENTS_DIR="/abs/path", as
// written by xdg-user-dirs-update. Read the way GLib reads it: only "$HOME/…" and absolute
// values count; a folder set to the home folder itself means "disabled".
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "plateforme/dossiers_utilisateur.hpp"

namespace poste::plateforme {

namespace {

std::optional<std::filesystem::path> variable_absolue(const char* nom) {
  const char* v = std::getenv(nom);
  if (!v || !*v) return std::nullopt;
  std::filesystem::path p(v);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

std::optional<std::filesystem::path> fichier_des_dossiers() {
  if (auto config = variable_absolue("XDG_CONFIG_HOME")) return *config / "user-dirs.dirs";
  if (auto home = variable_absolue("HOME")) return *home / ".config" / "user-dirs.dirs";
  return std::nullopt;
}

bool est_le_home(const std::filesystem::path& chemin) {
  auto home = variable_absolue("HOME");
  return home && (chemin.lexically_normal() / "").native() == (home->lexically_normal() / "").native();
}

// Value of one line `CLE="valeur"` once $HOME is expanded; nullopt when absent or disabled.
std::optional<std::filesystem::path> valeur(const std::string& ligne, const std::string& cle) {
  const std::string debut = cle + "=\"";
  if (!ligne.starts_with(debut)) return std::nullopt;
  const auto fin = ligne.find('"', debut.size());
  if (fin == std::string::npos) return std::nullopt;
  const std::string texte = ligne.substr(debut.size(), fin - debut.size());
  std::filesystem::path chemin;
  if (texte == "$HOME" || texte.starts_with("$HOME/")) {
    auto home = variable_absolue("HOME");
    if (!home) return std::nullopt;
    chemin = std::filesystem::path(home->native() + texte.substr(5));
  } else if (texte.starts_with('/')) {
    chemin = texte;
  } else {
    return std::nullopt;
  }
  if (est_le_home(chemin)) return std::nullopt;
  return chemin;
}

std::optional<std::filesystem::path> dossier_special(const std::string& cle) {
  auto fichier = fichier_des_dossiers();
  if (!fichier) return std::nullopt;
  std::ifstream f(*fichier);
  std::optional<std::filesystem::path> trouve;
  for (std::string ligne; std::getline(f, ligne);) {
    const auto debut = ligne.find_first_not_of(" \t");
    if (debut == std::string::npos || ligne[debut] == '#') continue;
    if (auto v = valeur(ligne.substr(debut), cle)) trouve = v;  // the last line wins, as in a shell
  }
  return trouve;
}

}  // namespace

Resultat<std::filesystem::path> dossier_sauvegarde() {
  if (auto d = dossier_special("XDG_DOWNLOAD_DIR")) return *d;
  if (auto d = dossier_special("XDG_DOCUMENTS_DIR")) return *d;
  return echec(MSG_SANS_DOSSIER_SAUVEGARDE);
}

}  // namespace poste::plateforme
