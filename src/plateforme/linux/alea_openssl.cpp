/*
 * Fills caller-supplied buffers with random bytes, or with a key derived from a secret and a salt,
 * through OpenSSL. Both functions check sizes before calling it, because its length parameters are
 * int, and turn any result other than 1 into an error text.
 */
#include <limits>

#include <openssl/rand.h>

#include "plateforme/alea.hpp"
#include "plateforme/linux/openssl_commun.hpp"

namespace poste::plateforme {

Resultat<void> tirer_alea(std::span<unsigned char> sortie) {
  if (sortie.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return echec("demande trop grande");
  if (RAND_bytes(sortie.data(), static_cast<int>(sortie.size())) != 1) {
    return echec(openssl::texte_erreur("générateur indisponible"));
  }
  return {};
}

Resultat<void> deriver_pbkdf2_sha256(std::string_view secret, std::span<const unsigned char> sel,
                                     std::uint32_t iterations, std::span<unsigned char> sortie) {
  constexpr auto MAX = static_cast<std::size_t>(std::numeric_limits<int>::max());
  // The checks must precede the narrowing casts below, which could otherwise give negative or
  // truncated lengths. The size of sortie sets how many bytes are derived.
  if (secret.size() > MAX || sel.size() > MAX || sortie.size() > MAX || iterations == 0 ||
      iterations > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return echec("paramètres de dérivation invalides");
  }
  if (PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), sel.data(), static_cast<int>(sel.size()),
                        static_cast<int>(iterations), EVP_sha256(), static_cast<int>(sortie.size()),
                        sortie.data()) != 1) {
    return echec(openssl::texte_erreur("dérivation refusée"));
  }
  return {};
}

}  // namespace poste::plateforme
