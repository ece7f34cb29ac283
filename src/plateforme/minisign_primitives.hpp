// What a system supplies to the minisign reader: Ed25519, the signed message (BLAKE2b-512 digest of
// the file, or the file itself for the older form). Base64 is minisign.hpp's base64_decoder.
// Threads: any.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "plateforme/minisign.hpp"

namespace poste::plateforme::minisign {

bool ed25519_verifie(const ClePublique& cle, std::span<const unsigned char> signature,
                     std::span<const unsigned char> message);

Resultat<std::vector<unsigned char>> message_signe(const std::filesystem::path& fichier, bool prehache);

}  // namespace poste::plateforme::minisign
