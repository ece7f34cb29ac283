// What the OpenSSL-backed parts of the platform layer share: the one RAII alias per OpenSSL handle
// they use and the library's error text. Included only by the platform layer's OpenSSL files.
#pragma once

#include <memory>
#include <string>

#include <openssl/err.h>
#include <openssl/evp.h>

namespace poste::plateforme::openssl {

struct LibereCtxChiffre {
  void operator()(EVP_CIPHER_CTX* c) const noexcept { EVP_CIPHER_CTX_free(c); }
};
using PtrCtxChiffre = std::unique_ptr<EVP_CIPHER_CTX, LibereCtxChiffre>;
struct LibereCle {
  void operator()(EVP_PKEY* k) const noexcept { EVP_PKEY_free(k); }
};
using PtrCle = std::unique_ptr<EVP_PKEY, LibereCle>;
struct LibereCtxMd {
  void operator()(EVP_MD_CTX* c) const noexcept { EVP_MD_CTX_free(c); }
};
using PtrCtxMd = std::unique_ptr<EVP_MD_CTX, LibereCtxMd>;

// The oldest error of this thread's OpenSSL queue (the queue is emptied), or `defaut` when empty.
inline std::string texte_erreur(const char* defaut) {
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return defaut;
  char tampon[256];
  ERR_error_string_n(code, tampon, sizeof tampon);
  return tampon;
}

}  // namespace poste::plateforme::openssl
