// The folder of automatic copies, `copies` in the station data folder. A copy is a file named
// "poste-YYYYMMDD-HHMMSS.sqlite3" (UTC); the fixed width makes the names sort by date. Anything
// else in the folder is ignored and never deleted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace poste {

struct CopieListee {
  std::string nom;
  std::uintmax_t taille = 0;
};

// Copies newest first (names in descending byte order). A missing or unreadable folder gives an
// empty list.
std::vector<CopieListee> lister_copies(const std::filesystem::path& dossier_copies);

// Path of the newest copy that opens read-only and whose quick_check answers "ok". Runs at
// start-up only, before any command; damaged copies are skipped and left in place.
std::optional<std::filesystem::path> copie_saine(const std::filesystem::path& dossier_copies);

}  // namespace poste
