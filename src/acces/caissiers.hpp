// Cashiers known to this station and their PINs. Owns the rows of the `caissiers` table:
//   user_id (lower-case UUID text), nom (cleaned), pin_sel (16 random bytes, renewed at every PIN
//   change), pin_empreinte (32 bytes of PBKDF2-HMAC-SHA256, 200000 iterations), essais_rates
//   (consecutive failed checks), vu_le (last sign-in or successful check).
// A PIN never leaves the station, is stored only as its salted digest and never reaches the log.
//
// Per cashier:
//
//   unknown --caissier_connecte--> known, no PIN --caissier_definir_pin--> PIN set, n failures
//   PIN set, n --wrong PIN--> n+1 (Incorrect, 5-(n+1) left) ... 5th failure --> blocked (Bloque)
//   PIN set / blocked --caissier_connecte, caissier_definir_pin--> n = 0;   right PIN --> n = 0
//   any --caissier_oublier--> unknown
//
// Each command does its whole database work, the PIN derivation included, under one avec_base,
// so two checks racing on the same cashier cannot lose a failure.
//
// Threads: any.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/base.hpp"
#include "commandes/arguments.hpp"
#include "commandes/contexte.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr const char* MSG_CAISSIER_INVALIDE = "Identifiant de caissier invalide.";
inline constexpr const char* MSG_PIN_MAL_FORME = "Le code PIN compte 4 à 6 chiffres.";
inline constexpr const char* MSG_DERIVATION_IMPOSSIBLE = "Dérivation du code PIN impossible.";
inline constexpr const char* MSG_CAISSIER_INCONNU = "Caissier inconnu de ce poste : connectez-vous d'abord.";

inline constexpr std::int64_t ESSAIS_AVANT_BLOCAGE = 5;
inline constexpr std::size_t TAILLE_SEL_PIN = 16;
inline constexpr std::size_t TAILLE_EMPREINTE_PIN = 32;
inline constexpr std::uint32_t ITERATIONS_PIN = 200000;
inline constexpr std::size_t LONGUEUR_MAX_NOM = 120;  // scalar values

// 4 to 6 ASCII digits.
bool pin_bien_forme(std::string_view pin);
// Control characters dropped, the first 120 scalar values kept, white space trimmed at both ends.
std::string nettoyer_nom(std::string_view nom);

struct CaissierConnu {
  std::string user_id;
  std::string nom;
  bool a_un_pin = false;
  bool bloque = false;
  Json en_json() const;
};

struct VerdictPin {
  enum class Sorte { Correct, Incorrect, Bloque, SansPin, Inconnu };
  Sorte sorte = Sorte::Inconnu;
  std::uint32_t essais_restants = 0;  // Incorrect only
  // {"verdict": "incorrect", "essaisRestants": 3}, or {"verdict": "bloque"} …
  Json en_json() const;
  // The log form: "Incorrect { essais_restants: 3 }", "Bloque" …
  std::string en_texte() const;
};

// The operations, each one avec_base; errors are the French sentences.
[[nodiscard]] Resultat<std::vector<CaissierConnu>> lister_caissiers(Base& base);
[[nodiscard]] Resultat<void> enregistrer_connexion(Base& base, std::string_view user_id, std::string_view nom);
[[nodiscard]] Resultat<void> definir_pin(Base& base, std::string_view user_id, std::string_view pin);
// Logs "PIN de {id} : {verdict}" when a verdict is given.
[[nodiscard]] Resultat<VerdictPin> verifier_pin(Base& base, std::string_view user_id, std::string_view pin);
[[nodiscard]] Resultat<void> oublier_caissier(Base& base, std::string_view user_id);

// Command bodies.
Reponse caissiers_lister(Contexte& contexte, const Arguments& arguments);
Reponse caissier_connecte(Contexte& contexte, const Arguments& arguments);
Reponse caissier_definir_pin(Contexte& contexte, const Arguments& arguments);
Reponse caissier_verifier_pin(Contexte& contexte, const Arguments& arguments);
Reponse caissier_oublier(Contexte& contexte, const Arguments& arguments);

}  // namespace poste
