// Signatures in the minisign format, checked with Ed25519. A public key is the key file's text
// (an untrusted comment line, then the Base64 of "Ed", the 8-byte key id and the 32-byte key);
// the station carries it Base64-encoded once more, 152 characters. A signature file holds an
// untrusted comment, the Base64 of the algorithm ("ED": Ed25519 over the file's BLAKE2b-512
// digest; "Ed": over the file itself), the key id and the 64-byte signature, then a trusted
// comment and the signature of (signature ‖ trusted comment) under the same key.
//
// Threads: any. Errors are French sentences for the cashier.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste::plateforme::minisign {

struct ClePublique {
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 32> cle{};
};

struct Signature {
  bool prehachee = true;  // "ED"; false for the older "Ed" form
  std::array<unsigned char, 8> id{};
  std::array<unsigned char, 64> signature{};
  std::string commentaire_de_confiance;  // the text after "trusted comment: "
  std::array<unsigned char, 64> signature_globale{};
};

// Strict Base64 (standard alphabet, padded, no blanks); an error for anything else.
Resultat<std::vector<unsigned char>> base64_decoder(std::string_view texte);

// The key as the station carries it (Base64 of the key file), or the key file's text itself.
Resultat<ClePublique> lire_cle_publique(std::string_view texte);

// The signature file's text (not its Base64).
Resultat<Signature> lire_signature(std::string_view texte);

// Checks the file's signature and the trusted comment's signature against the key. Reads the file
// once, in pieces for the prehashed form.
Resultat<void> verifier_fichier(const ClePublique& cle, const Signature& signature, const std::filesystem::path& fichier);

}  // namespace poste::plateforme::minisign
