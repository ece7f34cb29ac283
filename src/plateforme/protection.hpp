// Data protection bound to the signed-in user: what the station keeps encrypted on disk (the
// session vault) can be read back only by the same user on the same machine.
//
// Blob format (version 1), the whole of what a caller stores:
//   [1 byte version = 1][12 bytes nonce][ciphertext, as long as the plaintext][16 bytes tag]
// AES-256-GCM under the user's master key, with the caller's entropy as associated data, so a blob
// opens only with the entropy that wrote it and any change to it is detected.
//
// Master key: 32 random bytes, made on first use, kept in the user's Secret Service keyring
// (libsecret) when one answers within a short delay, otherwise in the file `cle-coffre` (mode 0600)
// of the user's configuration folder (plateforme::dossier_config()) — never in the station data
// folder, so a copied data folder does not open for another user. A key already in the keyring
// wins; when the keyring answers without a key, an existing key file is used. Setting the
// environment variable QUILLMARK_POSTE_SANS_TROUSSEAU (to anything non-empty) skips the keyring.
// The key is resolved once per configuration folder and kept in memory for the process.
//
// Threads: any (the master key's resolution is serialised).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "commun.hpp"

namespace poste::plateforme {

inline constexpr const char* VARIABLE_SANS_TROUSSEAU = "QUILLMARK_POSTE_SANS_TROUSSEAU";
inline constexpr const char* NOM_FICHIER_CLE_MAITRESSE = "cle-coffre";

// Encrypts `clair` for the current user. Error: the system's or library's text.
[[nodiscard]] Resultat<std::vector<unsigned char>> proteger(std::span<const unsigned char> clair,
                                                            std::string_view entropie);

// Opens a blob made by `proteger` with the same entropy. Fails for a blob of another user or
// key, another entropy, or any truncation or change.
[[nodiscard]] Resultat<std::vector<unsigned char>> deproteger(std::span<const unsigned char> blob,
                                                              std::string_view entropie);

}  // namespace poste::plateforme
