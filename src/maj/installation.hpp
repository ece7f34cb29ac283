// Installing a downloaded update into the user's own program folder (plateforme/programme.hpp):
// the signature is checked before anything is unpacked, the package is unpacked beside the
// running version, checked, and the link `courante` is switched to it in one rename. The data
// folder is never touched; a refused package leaves every file as it was.
//
// A package is a gzip-compressed tar holding the executable `quillmark-poste` and a file
// `VERSION` with its version; both are covered by the signature.
//
// Where the system's packages are installers (plateforme::programme::FormePaquet), the package is
// the maker's signed installer: checked, then run silently over the running program's folder,
// whose `quillmark-poste` must then answer the announced version.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "commun.hpp"
#include "plateforme/minisign.hpp"

namespace poste::maj {

inline constexpr const char* NOM_EXECUTABLE = "quillmark-poste";
inline constexpr const char* FICHIER_VERSION = "VERSION";
inline constexpr const char* LIEN_COURANT = "courante";
inline constexpr const char* DOSSIER_VERSIONS = "versions";

struct Paquet {
  std::filesystem::path fichier;  // the downloaded archive
  std::string_view signature;     // the signature file's text
  std::string_view version;       // the version the manifest announced
};

// Installs `paquet` under `racine` and makes it the current version. `version_en_cours` (the
// running one) is kept; other older versions are removed once the switch is done.
Resultat<void> installer_paquet(const std::filesystem::path& racine, const Paquet& paquet,
                                const plateforme::minisign::ClePublique& cle, std::string_view version_en_cours);

// Checks the signed installer `paquet` and runs it over the folder of the running program; the
// signature is checked with the file held unchangeable until the installer has ended.
Resultat<void> installer_par_installateur(const Paquet& paquet, const plateforme::minisign::ClePublique& cle);

// What the launcher runs: the executable of the current version under `racine` when that version
// is newer than `version_en_cours`, else nullopt.
std::optional<std::filesystem::path> executable_plus_recent(const std::filesystem::path& racine,
                                                            std::string_view version_en_cours);

}  // namespace poste::maj
