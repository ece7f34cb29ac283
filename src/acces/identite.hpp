// The station's own identity: a stable identifier kept in the file `poste-id` of the station data
// folder (36 characters of lower-case UUID text, nothing else), and a display name taken from the
// computer's name. The identifier is created on the first call and changes only if the file is
// lost or spoiled; it is tied to no user. The answer also names the system the station runs on
// ("linux", "windows"), so that the interface words its texts for it.
//
// Threads: any. Two first calls racing may each make an identifier; the last one written stays.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commun.hpp"
#include "texte/uuid.hpp"

namespace poste {

inline constexpr const char* NOM_FICHIER_IDENTITE = "poste-id";
inline constexpr std::size_t LONGUEUR_MAX_NOM_POSTE = 80;  // scalar values

struct IdentitePoste {
  std::string id;
  std::optional<std::string> nom;
  std::string_view systeme;
  Json en_json() const;
};

// The computer's name trimmed and cut to 80 scalar values; nullopt when missing, not UTF-8 or
// empty once trimmed.
std::optional<std::string> nom_du_poste(const std::optional<std::string>& brut);

// Reads the identifier, making and writing a new one when the file is missing or not in the form.
[[nodiscard]] Resultat<std::string> identifiant_du_poste(const std::filesystem::path& dossier_donnees);

// Command body.
Reponse poste_identite(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
