// The user's master key for data protection (see protection.hpp for where it lives and which copy
// wins). Used only by the platform layer's protection code.
//
// Threads: any; resolution is serialised and done once per configuration folder for the process.
#pragma once

#include <array>
#include <cstddef>

#include "commun.hpp"

namespace poste::plateforme {

inline constexpr std::size_t TAILLE_CLE_MAITRESSE = 32;
using CleMaitresse = std::array<unsigned char, TAILLE_CLE_MAITRESSE>;

// The key from the keyring or the key file, made and stored on first use. Error: the system's text.
[[nodiscard]] Resultat<CleMaitresse> cle_maitresse();

}  // namespace poste::plateforme
