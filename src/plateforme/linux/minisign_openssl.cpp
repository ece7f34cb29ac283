/*
 * Supplies the OpenSSL half of the minisign check: a strict Base64 decoder, the bytes a file
 * signature covers, and the Ed25519 verification itself. The reader decodes its text lines with
 * base64_decoder, then passes the result of message_signe to ed25519_verifie. The functions share
 * no state: each call makes its own OpenSSL handles, which the RAII aliases free on every return
 * path.
 */
#include <algorithm>
#include <fstream>
#include <memory>
#include <span>

#include <fmt/format.h>
#include <openssl/evp.h>

#include "plateforme/linux/openssl_commun.hpp"
#include "plateforme/minisign.hpp"
#include "plateforme/minisign_primitives.hpp"

namespace poste::plateforme::minisign {

namespace {

using openssl::PtrCle;
using openssl::PtrCtxMd;

}  // namespace

bool ed25519_verifie(const ClePublique& cle, std::span<const unsigned char> signature,
                     std::span<const unsigned char> message) {
  PtrCle k(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, cle.cle.data(), cle.cle.size()));
  PtrCtxMd ctx(EVP_MD_CTX_new());
  // Ed25519 hashes internally, so the init call gets no digest, and the whole message goes through
  // one EVP_DigestVerify call. Only 1 means a valid signature; 0 and negative values both count as
  // refusal.
  const bool ok = k && ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, k.get()) == 1 &&
                  EVP_DigestVerify(ctx.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
  // A refused signature can leave entries in the thread's error queue, which a later texte_erreur
  // would report as its own.
  ERR_clear_error();
  return ok;
}

// The BLAKE2b-512 digest of the file, or its whole content for the older form.
Resultat<std::vector<unsigned char>> message_signe(const std::filesystem::path& fichier, bool prehache) {
  std::ifstream f(fichier, std::ios::binary);
  if (!f) return echec("Paquet téléchargé introuvable.");
  std::vector<unsigned char> tout;
  PtrCtxMd ctx(EVP_MD_CTX_new());
  if (prehache && (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_blake2b512(), nullptr) != 1)) {
    return echec(fmt::format("Empreinte du paquet impossible : {}.", openssl::texte_erreur("BLAKE2b indisponible")));
  }
  std::vector<char> tampon(1 << 16);
  while (f) {
    f.read(tampon.data(), static_cast<std::streamsize>(tampon.size()));
    const auto n = static_cast<std::size_t>(f.gcount());
    // The last read usually comes up short and sets eof, yet its gcount bytes still count; zero
    // bytes ends the loop.
    if (n == 0) break;
    if (prehache) {
      if (EVP_DigestUpdate(ctx.get(), tampon.data(), n) != 1) return echec("Empreinte du paquet impossible.");
    } else {
      tout.insert(tout.end(), tampon.begin(), tampon.begin() + static_cast<std::ptrdiff_t>(n));
    }
  }
  // The loop ends alike on end of file and on a read error; without this test a truncated read
  // would pass for the whole file.
  if (f.bad()) return echec("Paquet téléchargé illisible.");
  if (!prehache) return tout;
  std::vector<unsigned char> empreinte(64);
  unsigned int taille = 0;
  if (EVP_DigestFinal_ex(ctx.get(), empreinte.data(), &taille) != 1 || taille != 64) {
    return echec("Empreinte du paquet impossible.");
  }
  return empreinte;
}

Resultat<std::vector<unsigned char>> base64_decoder(std::string_view texte) {
  if (texte.empty() || texte.size() % 4 != 0) return echec("Base64 invalide");
  const bool alphabet = std::ranges::all_of(texte, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' ||
           c == '=';
  });
  const auto premier_egal = texte.find('=');
  // Padding may only be the last one or two characters: "QQ==" and "QUI=" pass, "Q===" and "QQ=A"
  // do not.
  if (!alphabet || (premier_egal != std::string_view::npos && premier_egal < texte.size() - 2) ||
      (premier_egal == texte.size() - 2 && texte.back() != '=')) {
    return echec("Base64 invalide");
  }
  std::vector<unsigned char> sortie(texte.size() / 4 * 3);
  const int n = EVP_DecodeBlock(sortie.data(), reinterpret_cast<const unsigned char*>(texte.data()),
                                static_cast<int>(texte.size()));
  if (n < 0) return echec("Base64 invalide");
  // EVP_DecodeBlock counts padding as zero bytes, so they are cut off here: 100 characters ending
  // in one "=" give n = 75 and 74 bytes of output.
  const auto remplissage = static_cast<std::size_t>(std::ranges::count(texte.substr(texte.size() - 2), '='));
  sortie.resize(static_cast<std::size_t>(n) - remplissage);
  return sortie;
}

}  // namespace poste::plateforme::minisign
