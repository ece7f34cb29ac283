// The station's sentences that name the system it runs on. On Windows they name Windows; elsewhere
// the same sentence names "the system", so that a cashier is never told about a system they do not
// have. The interface's own such words follow the same choice (ui/src/regles/commun/systeme.ts).
#pragma once

#include <string_view>

#include "plateforme/systeme.hpp"

namespace poste {

enum class Mot {
  AleaIndisponible,   // the system's random generator failed
  ChiffrementRefuse,  // the system's data protection refused to encrypt; one {}: the system's text
  SessionIllisible,   // the vault's entry cannot be decrypted for this user
  TravailAnnule,      // a print job deleted in the system's queue
};

// The sentence of `mot` on `systeme`.
std::string_view mot(Mot mot, plateforme::Systeme systeme);

// The sentence of `mot` on the system this build runs on.
inline std::string_view mot(Mot m) { return mot(m, plateforme::systeme_courant()); }

}  // namespace poste
