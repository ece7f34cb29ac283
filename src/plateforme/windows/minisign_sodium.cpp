/*
 * Supplies the signature check, file digest and base64 decoding for minisign, each refusing to
 * work until libsodium is initialised. The bytes message_signe returns are in the form
 * ed25519_verifie takes as its message.
 */
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <span>

#include "plateforme/minisign.hpp"
#include "plateforme/minisign_primitives.hpp"

// Ed25519 and BLAKE2b-512 from libsodium.
namespace poste::plateforme::minisign {

namespace {

bool sodium_pret() {
  // Runs once, even with several threads; sodium_init returns 1 when the library was already
  // initialised, hence the test for >= 0.
  static const bool pret = ::sodium_init() >= 0;
  return pret;
}

}  // namespace

bool ed25519_verifie(const ClePublique& cle, std::span<const unsigned char> signature,
                     std::span<const unsigned char> message) {
  // The size is tested first because libsodium reads crypto_sign_BYTES from the pointer without
  // knowing the span's length.
  return sodium_pret() && signature.size() == crypto_sign_BYTES &&
         ::crypto_sign_verify_detached(signature.data(), message.data(), message.size(), cle.cle.data()) == 0;
}

// The BLAKE2b-512 digest of the file, or its whole content for the older form.
Resultat<std::vector<unsigned char>> message_signe(const std::filesystem::path& fichier, bool prehache) {
  if (!sodium_pret()) return echec("Empreinte du paquet impossible.");
  std::ifstream f(fichier, std::ios::binary);
  if (!f) return echec("Paquet téléchargé introuvable.");
  std::vector<unsigned char> tout;
  crypto_generichash_state etat;
  // The 64 given here must match the size of empreinte passed to the final call.
  if (prehache && ::crypto_generichash_init(&etat, nullptr, 0, 64) != 0)
    return echec("Empreinte du paquet impossible.");
  std::vector<char> tampon(1 << 16);
  while (f) {
    f.read(tampon.data(), static_cast<std::streamsize>(tampon.size()));
    // A short last read sets the failure state but still delivers bytes, so gcount decides: 70000
    // bytes arrive as 65536, then 4464.
    const auto n = static_cast<std::size_t>(f.gcount());
    if (n == 0) break;
    if (prehache) {
      ::crypto_generichash_update(&etat, reinterpret_cast<const unsigned char*>(tampon.data()), n);
    } else {
      tout.insert(tout.end(), tampon.begin(), tampon.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  // Reaching the end also stops the loop; only bad() marks a real read error.
  if (f.bad()) return echec("Paquet téléchargé illisible.");
  if (!prehache) return tout;
  std::vector<unsigned char> empreinte(64);
  if (::crypto_generichash_final(&etat, empreinte.data(), empreinte.size()) != 0) {
    return echec("Empreinte du paquet impossible.");
  }
  return empreinte;
}

Resultat<std::vector<unsigned char>> base64_decoder(std::string_view texte) {
  if (texte.empty() || texte.size() % 4 != 0 || !sodium_pret()) return echec("Base64 invalide");
  // The largest possible result, cut to size after decoding: "QUI=" reserves 3 bytes and keeps 2.
  std::vector<unsigned char> sortie(texte.size() / 4 * 3);
  std::size_t n = 0;
  const char* fin = nullptr;
  // Given fin, libsodium can stop at an invalid character and still succeed, so the end position
  // must be checked too.
  if (::sodium_base642bin(sortie.data(), sortie.size(), texte.data(), texte.size(), nullptr, &n, &fin,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fin != texte.data() + texte.size()) {
    return echec("Base64 invalide");
  }
  sortie.resize(n);
  return sortie;
}

}  // namespace poste::plateforme::minisign
