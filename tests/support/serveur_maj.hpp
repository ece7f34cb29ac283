// The local update server of scripts/maj/serveur.mjs on a free loopback port, serving a folder
// (the manifest at /poste/latest.json and the packages), stopped with the object.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace essai {

class ServeurMaj {
 public:
  explicit ServeurMaj(const std::filesystem::path& dossier);
  ~ServeurMaj();
  ServeurMaj(const ServeurMaj&) = delete;
  ServeurMaj& operator=(const ServeurMaj&) = delete;
  // "http://127.0.0.1:PORT"
  const std::string& adresse() const { return adresse_; }

 private:
  pid_t pid_ = -1;
  std::string adresse_;
};

// Packs `executable` as a release with scripts/maj/publier.sh, signed with the repository's test
// key, into `sortie` (the manifest's package address under `adresse`). Throws on failure.
void publier_version(const std::filesystem::path& executable, const std::string& adresse,
                     const std::filesystem::path& sortie, const std::string& notes = "Plus rapide au comptoir");

// The repository's test key (secret half), the default POSTE_MAJ_CLE's pair.
std::filesystem::path cle_maj_essai();

}  // namespace essai
