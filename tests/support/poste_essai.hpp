// Test support: a station on a temporary data folder, with the real base, the real command table
// and the real dispatcher, and a way to run poste-commande itself.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "base/base.hpp"
#include "commandes/repartiteur.hpp"

namespace essai {

// A fresh folder under the system's temporary folder, removed with everything in it.
class DossierTemporaire {
 public:
  DossierTemporaire();
  ~DossierTemporaire();
  DossierTemporaire(const DossierTemporaire&) = delete;
  DossierTemporaire& operator=(const DossierTemporaire&) = delete;
  const std::filesystem::path& chemin() const { return chemin_; }
  std::filesystem::path operator/(const std::string& nom) const { return chemin_ / nom; }

 private:
  std::filesystem::path chemin_;
};

// A station whose data folder is `dossier()/donnees` (opened as at start-up), without windows.
class PosteEssai {
 public:
  PosteEssai();
  // Reopens on an existing data folder (e.g. after damaging the file); `horloge` names the
  // set-aside files, as ouvrir_base's clock (a till whose clock stands still).
  explicit PosteEssai(const std::filesystem::path& dossier_donnees, const std::function<std::int64_t()>& horloge = {});
  ~PosteEssai();

  poste::Reponse appeler(const std::string& commande, poste::Json arguments = poste::Json::object(),
                         const std::string& fenetre = "main");
  poste::Base& base() { return *base_; }
  poste::Contexte& contexte() { return *contexte_; }
  const std::filesystem::path& donnees() const { return donnees_; }

 private:
  std::unique_ptr<DossierTemporaire> temporaire_;
  std::filesystem::path donnees_;
  std::unique_ptr<poste::Base> base_;
  std::unique_ptr<poste::Contexte> contexte_;
  std::unique_ptr<poste::Executeurs> executeurs_;
  std::unique_ptr<poste::Repartiteur> repartiteur_;
};

struct Sortie {
  int code = -1;
  std::string sortie;  // standard output
  std::string erreur;  // standard error
};

// Runs poste-commande with XDG folders inside `racine`, `entree` on its standard input.
Sortie lancer_poste_commande(const std::filesystem::path& racine, const std::vector<std::string>& arguments,
                             const std::string& entree = "");

// Reads a whole file as bytes.
std::string lire_fichier(const std::filesystem::path& chemin);
// A queued sale as the till builds it at checkout (two items, 1 000 in cash).
poste::Json vente_en_file(const std::string& reference, const std::string& statut = "en_attente",
                          const std::string& cree_le = "2026-12-14T05:00:00.000Z");
void ecrire_fichier(const std::filesystem::path& chemin, const std::string& octets);

}  // namespace essai
