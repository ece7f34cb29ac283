// The session vault: a small key-value store on disk whose entries are encrypted for the signed-in
// user (plateforme/protection.hpp), kept by the interface for its hosted-service session and the
// per-cashier copies of it.
//
// Data, in the vault folder (`coffre` in the station data folder, created by the first write):
//   {key}.dpapi             one entry: exactly the protected blob of the value's UTF-8 bytes
//   {key}.dpapi.tmp         an entry being written; renamed over {key}.dpapi once flushed
//   .ancien-stockage-purge  empty marker: the web view's old session storage has been removed
// Keys follow a closed grammar (cle_valide) checked before any path is built, so a key can never
// name a file outside the folder. Values never reach the log.
//
// Threads: any; no lock. A write replaces its entry by one rename, so a concurrent read sees the
// old entry or the new one.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr const char* MSG_CLE_COFFRE_INVALIDE = "Clé de coffre invalide.";
inline constexpr const char* MSG_VALEUR_TROP_VOLUMINEUSE = "Valeur trop volumineuse pour le coffre.";
inline constexpr const char* MSG_COFFRE_ALTERE = "Coffre illisible : contenu altéré.";

inline constexpr std::string_view PREFIXE_CLE_COFFRE = "quillmark-poste-session";
inline constexpr std::size_t TAILLE_MAX_VALEUR_COFFRE = 65536;  // bytes of UTF-8
inline constexpr const char* NOM_MARQUEUR_PURGE = ".ancien-stockage-purge";

// The entropy every entry is protected with (a build setting; see src/dependances.cmake).
inline constexpr std::string_view ENTROPIE_COFFRE = POSTE_COFFRE_ENTROPIE;
static_assert(ENTROPIE_COFFRE.size() == 38, "l'entropie du coffre compte 38 octets");

// The prefix alone; the prefix and a suffix of 1 to 41 bytes `-[a-z0-9-]*`; or the prefix,
// `-flow-`, 8 to 64 bytes of [a-z0-9_-] and `-code-verifier`.
bool cle_valide(std::string_view cle);

[[nodiscard]] Resultat<std::optional<std::string>> lire_coffre(const std::filesystem::path& dossier,
                                                               std::string_view cle);
[[nodiscard]] Resultat<void> ecrire_coffre(const std::filesystem::path& dossier, std::string_view cle,
                                           std::string_view valeur);
[[nodiscard]] Resultat<void> effacer_coffre(const std::filesystem::path& dossier, std::string_view cle);

// One-time removal of the session the web view's local storage held before the vault existed,
// called at every start before any window loads a page. Answers true when it purged (the
// caller logs "ancien stockage de session de la WebView purgé"); false when the marker is already
// there, when the vault has no main session entry yet, or when the deletion failed (tried again
// at the next start). Never fails otherwise.
bool purger_ancien_stockage(const std::filesystem::path& dossier_coffre, const std::filesystem::path& stockage_local);

// Command bodies.
Reponse coffre_lire(Contexte& contexte, const Arguments& arguments);
Reponse coffre_ecrire(Contexte& contexte, const Arguments& arguments);
Reponse coffre_effacer(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
