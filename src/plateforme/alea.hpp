// Randomness and password-based key derivation: the system's preferred generator and
// PBKDF2-HMAC-SHA256. Used for PIN salts and digests and for identifiers.
//
// Threads: any. Failures carry the library's own text; callers turn it into their sentence.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "commun.hpp"

namespace poste::plateforme {

// Fills `sortie` with random bytes from the system's preferred generator.
[[nodiscard]] Resultat<void> tirer_alea(std::span<unsigned char> sortie);

// PBKDF2 with HMAC-SHA256 over `secret`'s bytes; fills the whole of `sortie`.
[[nodiscard]] Resultat<void> deriver_pbkdf2_sha256(std::string_view secret, std::span<const unsigned char> sel,
                                                   std::uint32_t iterations, std::span<unsigned char> sortie);

}  // namespace poste::plateforme
