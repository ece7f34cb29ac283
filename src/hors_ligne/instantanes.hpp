// Snapshots and station settings, the two small stores beside the sales queue.
//
// Snapshots (table `instantanes`, one row per user_id and cle): JSON documents the interface saves
// per user so that it can start without the network, replaced by each later save and never
// deleted. Accepted keys, exactly: "espaces"; "poste:" or "comptoir:" followed by "personnel" or a
// textual UUID. The compact JSON text is at most 8 MiB.
//
// Station settings (table `reglages_poste`, one row per key; the table admits only "impression"):
// the value's compact JSON text and the time stamp of its last save. What a setting means is its
// owner's business (the print settings); this module only stores and reads the text.
//
// Threads: any; every database use goes through avec_base (the settings helpers take the
// connection avec_base lends, so that a caller keeps the lock for its whole work).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/sqlite.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr std::size_t TAILLE_MAX_INSTANTANE = 8388608;  // bytes of the compact JSON text

inline constexpr const char* MSG_CLE_INSTANTANE = "Clé d'instantané invalide.";
inline constexpr const char* MSG_INSTANTANE_TROP_GRAND = "Instantané trop volumineux.";

bool cle_instantane_valide(std::string_view cle);

// Command bodies (arguments as declared in the command table).
Reponse instantane_enregistrer(Contexte& contexte, const Arguments& arguments);
Reponse instantane_lire(Contexte& contexte, const Arguments& arguments);

// The stored text of a station setting, or nothing when it was never saved. Fails with
// "Base locale : {}".
[[nodiscard]] Resultat<std::optional<std::string>> reglage_poste_lire(sqlite::Connexion& connexion,
                                                                      std::string_view cle);
// Saves a setting's text, replacing the earlier one, with the time stamp of now.
[[nodiscard]] Resultat<void> reglage_poste_enregistrer(sqlite::Connexion& connexion, std::string_view cle,
                                                       std::string_view valeur_json);

}  // namespace poste
