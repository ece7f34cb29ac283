// What the update server sends: the manifest, the package's signature file (decoded from it) and
// the versions compared with the station's. A first byte "S" makes the rest a signature checked
// against the station's key over a small file; "V" two versions separated by a line end;
// anything else is a manifest.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "cible.hpp"
#include "maj/manifeste.hpp"
#include "maj/version.hpp"
#include "plateforme/minisign.hpp"

namespace {
std::filesystem::path fichier;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fichier = std::filesystem::temp_directory_path() / ("poste-fuzz-maj-" + std::to_string(::getpid()));
  std::ofstream(fichier, std::ios::binary) << "paquet";
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove(fichier, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view texte = en_texte(donnees, taille);
  if (texte.starts_with('S')) {
    static const auto cle = poste::plateforme::minisign::lire_cle_publique(POSTE_MAJ_CLE);
    if (auto s = poste::plateforme::minisign::lire_signature(texte.substr(1)); s && cle) {
      (void)poste::plateforme::minisign::verifier_fichier(*cle, *s, fichier);
    }
  } else if (texte.starts_with('V')) {
    const auto fin = texte.find('\n');
    auto a = poste::maj::lire_version(texte.substr(1, fin == std::string_view::npos ? std::string_view::npos : fin - 1));
    auto b = poste::maj::lire_version(fin == std::string_view::npos ? "0.1.15" : texte.substr(fin + 1));
    if (a && b) (void)poste::maj::comparer(*a, *b);
  } else {
    (void)poste::maj::lire_manifeste(texte, "linux-x86_64");
  }
  return 0;
}
