/*
 * Works out the application's data, state and configuration folders from the environment at each
 * call, without caching or creating them. The three lookups share one resolver, and creating a
 * folder is a separate step left to the caller.
 */
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "plateforme/dossiers.hpp"

namespace poste::plateforme {

namespace {

// XDG base directories: the variable when it holds an absolute path, else HOME + the default.
Resultat<std::filesystem::path> resoudre(const char* variable, const char* defaut_sous_home) {
  // A relative value is ignored like an empty one and falls through to HOME. With
  // XDG_CONFIG_HOME=/x the result is /x/ followed by the application's identifier.
  if (const char* v = std::getenv(variable); v && *v && std::filesystem::path(v).is_absolute()) {
    return std::filesystem::path(v) / IDENTIFIANT_APPLICATION;
  }
  if (const char* home = std::getenv("HOME"); home && *home && std::filesystem::path(home).is_absolute()) {
    return std::filesystem::path(home) / defaut_sous_home / IDENTIFIANT_APPLICATION;
  }
  return echec(fmt::format("ni {} ni HOME ne donnent un chemin absolu", variable));
}

}  // namespace

Resultat<std::filesystem::path> dossier_donnees() { return resoudre("XDG_DATA_HOME", ".local/share"); }
Resultat<std::filesystem::path> dossier_local() { return resoudre("XDG_STATE_HOME", ".local/state"); }
Resultat<std::filesystem::path> dossier_config() { return resoudre("XDG_CONFIG_HOME", ".config"); }

Resultat<void> creer_dossier(const std::filesystem::path& dossier) {
  std::error_code ec;
  // Missing parents are created too, and a folder already there is not an error.
  std::filesystem::create_directories(dossier, ec);
  if (ec) return echec(ec.message());
  return {};
}

}  // namespace poste::plateforme
