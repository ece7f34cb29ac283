/*
 * Fills buffers with random bytes and derives keys from a secret through Windows CNG without
 * opening an algorithm provider: one call asks for the system generator, the other uses a
 * pseudo-handle. Neither keeps state between calls, and both turn a failed NTSTATUS into text
 * through echec_bcrypt.
 */
#include <windows.h>
#include <bcrypt.h>

#include <string>

#include "plateforme/alea.hpp"

namespace poste::plateforme {

namespace {

// mingw-w64 does not declare the HMAC-SHA256 pseudo-handle (0xa1 is HMAC-SHA1, which would
// silently give the SHA-1 result).
const BCRYPT_ALG_HANDLE HMAC_SHA256_PSEUDO = reinterpret_cast<BCRYPT_ALG_HANDLE>(static_cast<ULONG_PTR>(0xb1));

std::unexpected<std::string> echec_bcrypt(const char* appel, NTSTATUS statut) {
  char hex[16];
  // Eight padded digits, so 0xC000000D reads in full; with the prefix and terminator that takes 11
  // of the 16 bytes.
  std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(statut));
  return echec(std::string(appel) + " failed (NTSTATUS " + hex + ")");
}

}  // namespace

Resultat<void> tirer_alea(std::span<unsigned char> sortie) {
  const NTSTATUS s = ::BCryptGenRandom(nullptr, sortie.data(), static_cast<ULONG>(sortie.size()),
                                       BCRYPT_USE_SYSTEM_PREFERRED_RNG);
  if (!BCRYPT_SUCCESS(s)) return echec_bcrypt("BCryptGenRandom", s);
  return {};
}

Resultat<void> deriver_pbkdf2_sha256(std::string_view secret, std::span<const unsigned char> sel,
                                     std::uint32_t iterations, std::span<unsigned char> sortie) {
  // The size of sortie sets how many bytes are derived. The const_casts only fit the API's
  // signature: secret and salt are inputs.
  const NTSTATUS s = ::BCryptDeriveKeyPBKDF2(
      HMAC_SHA256_PSEUDO, reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data())), static_cast<ULONG>(secret.size()),
      const_cast<PUCHAR>(sel.data()), static_cast<ULONG>(sel.size()), iterations, sortie.data(),
      static_cast<ULONG>(sortie.size()), 0);
  if (!BCRYPT_SUCCESS(s)) return echec_bcrypt("BCryptDeriveKeyPBKDF2", s);
  return {};
}

}  // namespace poste::plateforme
