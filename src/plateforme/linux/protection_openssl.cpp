/*
 * Encrypts and decrypts small blobs with AES-256-GCM under the key from cle_maitresse. A blob is
 * the version byte, a 12-byte nonce, the ciphertext and a 16-byte tag, so proteger and deproteger
 * must agree on these offsets. The entropie text is authenticated but not stored: the same text
 * has to be given again to decrypt.
 */
#include <openssl/crypto.h>

#include "plateforme/alea.hpp"
#include "plateforme/cle_maitresse.hpp"
#include "plateforme/linux/openssl_commun.hpp"
#include "plateforme/protection.hpp"

namespace poste::plateforme {

namespace {

constexpr unsigned char VERSION_BLOB = 1;
// 12 bytes is the default GCM nonce length in OpenSSL, so neither function sets a length.
constexpr std::size_t TAILLE_NONCE = 12;
constexpr std::size_t TAILLE_TAG = 16;

}  // namespace

Resultat<std::vector<unsigned char>> proteger(std::span<const unsigned char> clair, std::string_view entropie) {
  auto cle = cle_maitresse();
  if (!cle) return std::unexpected(cle.error());
  // 100 bytes of input make a 129-byte blob: version at 0, nonce from 1, ciphertext from 13, tag
  // from 113.
  std::vector<unsigned char> blob(1 + TAILLE_NONCE + clair.size() + TAILLE_TAG);
  blob[0] = VERSION_BLOB;
  unsigned char* nonce = blob.data() + 1;
  unsigned char* chiffre = nonce + TAILLE_NONCE;
  // A fresh nonce for each call: GCM loses its protection if one key encrypts two messages under
  // the same nonce.
  if (auto r = tirer_alea({nonce, TAILLE_NONCE}); !r) return std::unexpected(r.error());

  openssl::PtrCtxChiffre ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  // The order is fixed by GCM: key and nonce, then the associated data (null output), then the
  // text, and the tag only after the final call.
  const bool ok =
      ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cle->data(), nonce) == 1 &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(entropie.data()),
                        static_cast<int>(entropie.size())) == 1 &&
      (clair.empty() ||
       (EVP_EncryptUpdate(ctx.get(), chiffre, &n, clair.data(), static_cast<int>(clair.size())) == 1 &&
        static_cast<std::size_t>(n) == clair.size())) &&
      EVP_EncryptFinal_ex(ctx.get(), chiffre + clair.size(), &n) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TAILLE_TAG, chiffre + clair.size()) == 1;
  if (!ok) return echec(openssl::texte_erreur("chiffrement impossible"));
  return blob;
}

Resultat<std::vector<unsigned char>> deproteger(std::span<const unsigned char> blob, std::string_view entropie) {
  // The shortest blob is 29 bytes, for an empty text; checking this first keeps the subtraction
  // for taille from wrapping.
  if (blob.size() < 1 + TAILLE_NONCE + TAILLE_TAG || blob[0] != VERSION_BLOB) return echec("données protégées invalides");
  auto cle = cle_maitresse();
  if (!cle) return std::unexpected(cle.error());
  const unsigned char* nonce = blob.data() + 1;
  const unsigned char* chiffre = nonce + TAILLE_NONCE;
  const std::size_t taille = blob.size() - 1 - TAILLE_NONCE - TAILLE_TAG;
  // The tag is copied because the control call takes a non-const pointer while blob is read-only.
  std::vector<unsigned char> tag(chiffre + taille, chiffre + taille + TAILLE_TAG);
  std::vector<unsigned char> clair(taille);

  openssl::PtrCtxChiffre ctx(EVP_CIPHER_CTX_new());
  int n = 0;
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, cle->data(), nonce) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(entropie.data()),
                        static_cast<int>(entropie.size())) == 1 &&
      (taille == 0 || EVP_DecryptUpdate(ctx.get(), clair.data(), &n, chiffre, static_cast<int>(taille)) == 1) &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TAILLE_TAG, tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), clair.data() + taille, &n) == 1;
  if (!ok) {
    // GCM writes decrypted bytes before the tag is checked, so the refused text is wiped. A wrong
    // key, a different entropie and an altered blob all end in this same error.
    OPENSSL_cleanse(clair.data(), clair.size());
    ERR_clear_error();
    return echec("authentification des données protégées refusée");
  }
  return clair;
}

}  // namespace poste::plateforme
