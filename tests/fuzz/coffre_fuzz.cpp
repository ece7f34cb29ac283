// A vault entry as it lies on disk, read back by coffre_lire: the file's reading, the opening of
// the blob under the user's master key, the UTF-8 check.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "acces/coffre.hpp"
#include "cible.hpp"
#include "plateforme/protection.hpp"

namespace {
std::filesystem::path dossier;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dossier = std::filesystem::temp_directory_path() / ("poste-fuzz-coffre-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dossier / "coffre");
  ::setenv(poste::plateforme::VARIABLE_SANS_TROUSSEAU, "1", 1);
  ::setenv("XDG_CONFIG_HOME", (dossier / "config").c_str(), 1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(dossier, ec);
  });
  return 0;
}

// An input that starts with "P" is the plaintext of a well-formed entry (so the fuzzer reaches the
// checks after the opening); any other input is the entry's bytes as they are.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  std::string octets(en_texte(donnees, taille));
  if (!octets.empty() && octets.front() == 'P') {
    const std::string_view clair = std::string_view(octets).substr(1);
    auto blob = poste::plateforme::proteger({reinterpret_cast<const unsigned char*>(clair.data()), clair.size()},
                                            poste::ENTROPIE_COFFRE);
    if (!blob) return 0;
    octets.assign(blob->begin(), blob->end());
  }
  {
    std::ofstream f(dossier / "coffre" / "quillmark-poste-session.dpapi", std::ios::binary | std::ios::trunc);
    f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  }
  (void)poste::lire_coffre(dossier / "coffre", "quillmark-poste-session");
  return 0;
}
