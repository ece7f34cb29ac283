// The update manifest read from <update host>/poste/latest.json:
//   {"version": "0.1.16", "notes": "…", "pub_date": "2026-12-14T09:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/paquet.tar.gz", "signature": "<Base64 of the .minisig>",
//                                   "size": <the package's bytes, optional>}}}
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commun.hpp"

namespace poste::maj {

inline constexpr std::string_view CHEMIN_MANIFESTE = "/poste/latest.json";

struct Manifeste {
  std::string version;
  std::string notes;       // empty when absent
  std::string date;        // pub_date, empty when absent
  std::string url;         // the package for this station's platform
  std::string signature;   // the signature file's text, decoded
  std::optional<std::uint64_t> taille;  // the package's size when the manifest states it
};

// The manifest's entry for `plateforme` (e.g. "linux-x86_64"); the error is a short French phrase.
Resultat<Manifeste> lire_manifeste(std::string_view texte, std::string_view plateforme);

// The manifest's address under the update host (a trailing "/" of the host is ignored).
std::string adresse_manifeste(std::string_view hote);

}  // namespace poste::maj
