// The scope a queued sale or a snapshot belongs to: the cashier (`userId`) and the workspace
// (`espace`) the till was working in. A sale only moves under the scope it was queued with.
//
// Threads: any (pure functions).
#pragma once

#include <string>

#include "commandes/arguments.hpp"
#include "commun.hpp"

namespace poste {

inline constexpr const char* MSG_PORTEE_PERSONNE = "Portée invalide : identifiant de personne attendu.";
inline constexpr const char* MSG_PORTEE_ESPACE = "Portée invalide : espace attendu.";

struct Portee {
  std::string user_id;
  std::string espace;
};

namespace types {
extern const TypeArgument portee;  // Portee {userId: string, espace: string}
}  // namespace types

// The value of an argument declared with types::portee.
Portee portee_de(const Json& valeur);

// userId a textual UUID, then espace "personnel" (exactly) or a textual UUID.
[[nodiscard]] Resultat<void> verifier_portee(const Portee& portee);

}  // namespace poste
