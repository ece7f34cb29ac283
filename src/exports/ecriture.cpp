/*
 * Puts backup and export files in a folder under a name not yet taken there. ecrire_sauvegarde
 * checks the name and creates the folder, then hands over to ecrire_sous_nom_libre, which picks
 * the name and writes through a temporary file. A caller that goes straight to the second must
 * have done both itself.
 */
#include "exports/ecriture.hpp"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "plateforme/dossiers.hpp"
#include "plateforme/fichiers.hpp"

namespace poste {

namespace {

bool caractere_de_radical(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool radical_valide(std::string_view radical) {
  return !radical.empty() && radical.size() <= LONGUEUR_MAX_RADICAL && std::ranges::all_of(radical, caractere_de_radical);
}

// The first free name among "stem.ext", "stem-2.ext", "stem-3.ext"…; returns the stem taken.
std::string radical_libre(const std::filesystem::path& dossier, std::string_view radical, std::string_view extension) {
  std::string essai(radical);
  for (unsigned long long n = 2; plateforme::nom_occupe(dossier / (essai + std::string(extension))); ++n) {
    // Numbers from the original stem, not the last try: with "a.json" and "a-2.json" taken, the
    // result is "a-3", never "a-2-3".
    essai = fmt::format("{}-{}", radical, n);
  }
  return essai;
}

}  // namespace

Resultat<std::filesystem::path> ecrire_sauvegarde(const std::filesystem::path& dossier, std::string_view nom,
                                                  std::string_view extension, std::string_view octets) {
  if (!nom.ends_with(extension)) return echec(fmt::format("nom de fichier refusé (extension {} attendue)", extension));
  // The ends_with test above keeps this subtraction from wrapping below zero. A name that is only
  // the extension leaves an empty stem, refused next.
  const std::string_view radical = nom.substr(0, nom.size() - extension.size());
  if (!radical_valide(radical)) return echec("nom de fichier refusé");
  if (auto r = plateforme::creer_dossier(dossier); !r) return std::unexpected(r.error());

  auto chemin = ecrire_sous_nom_libre(dossier, radical, extension, octets);
  if (!chemin) return echec(fmt::format("écriture de la sauvegarde impossible : {}", chemin.error()));
  return chemin;
}

Resultat<std::filesystem::path> ecrire_sous_nom_libre(const std::filesystem::path& dossier, std::string_view radical,
                                                      std::string_view extension, std::string_view octets) {
  const std::string pris = radical_libre(dossier, radical, extension);
  const auto chemin = dossier / (pris + std::string(extension));
  // Same folder as the final file, so the rename stays within one file system.
  const auto temporaire = dossier / (pris + "." + EXTENSION_TEMPORAIRE);
  if (auto r = plateforme::ecrire_par_renommage(temporaire, chemin, octets); !r) return std::unexpected(r.error());
  return chemin;
}

}  // namespace poste
