/*
 * Installs a signed package by one of two routes and finds the executable the launcher should
 * start. The archive route verifies, unpacks into a temporary folder, checks the content, renames
 * that folder to its version and only then moves the link. The installer route runs the package
 * over the program's folder and then asks the program which version it is. The launcher's search
 * reads the same link back and accepts it only in the form the archive route writes.
 */
#include "maj/installation.hpp"

#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "maj/version.hpp"
#include "plateforme/programme.hpp"
#include "texte/chemins.hpp"

namespace poste::maj {

namespace fs = std::filesystem;
namespace programme = plateforme::programme;

namespace {

// Reads at most 64 bytes and drops trailing line ends and spaces, so "1.4.0\n" equals "1.4.0". A
// missing file reads as an empty text, not as an error.
std::string lire_petit_fichier(const fs::path& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::string texte(64, '\0');
  f.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  texte.resize(static_cast<std::size_t>(f.gcount()));
  while (!texte.empty() && (texte.back() == '\n' || texte.back() == '\r' || texte.back() == ' ')) texte.pop_back();
  return texte;
}

// The signature vouches for the file, not for the version the manifest gave it, so the two are
// compared here.
Resultat<void> verifier_contenu(const fs::path& dossier, std::string_view version) {
  if (!programme::executable(dossier / NOM_EXECUTABLE)) return echec("Le paquet ne contient pas le programme du poste.");
  if (lire_petit_fichier(dossier / FICHIER_VERSION) != version) {
    return echec(fmt::format("Le paquet ne contient pas la version {} annoncée.", version));
  }
  return {};
}

// Older versions go once the switch is done, except the running one (a restart re-runs it first).
void retirer_anciennes(const fs::path& versions, std::string_view nouvelle, std::string_view en_cours) {
  std::error_code ec;
  // Whatever bears neither name goes, unpacking folders left by other versions included. What
  // cannot be removed stays until a later update tries again.
  for (const auto& entree : fs::directory_iterator(versions, ec)) {
    const auto nom = texte_chemin(entree.path().filename());
    if (nom == nouvelle || nom == en_cours) continue;
    fs::remove_all(entree.path(), ec);
  }
}

}  // namespace

Resultat<void> installer_paquet(const fs::path& racine, const Paquet& paquet,
                                const plateforme::minisign::ClePublique& cle, std::string_view version_en_cours) {
  // The version names a folder: only a readable version gets there.
  if (auto v = lire_version(paquet.version); !v) return echec("Version annoncée illisible.");
  auto signature = plateforme::minisign::lire_signature(paquet.signature);
  if (!signature) return std::unexpected(signature.error());
  // Nothing has been written so far: a package refused here leaves the program folder untouched.
  if (auto r = plateforme::minisign::verifier_fichier(cle, *signature, paquet.fichier); !r) return r;

  const fs::path versions = racine / DOSSIER_VERSIONS;
  const fs::path cible = versions / std::string(paquet.version);
  // Placed beside the final folder so that the later rename stays within one directory. The
  // leading dot keeps it distinct from a version's folder, as in `.1.4.0.deballage`.
  const fs::path deballage = versions / fmt::format(".{}.deballage", paquet.version);
  std::error_code ec;
  fs::create_directories(versions, ec);
  if (ec) return echec(fmt::format("Dossier du programme impossible à créer : {}.", ec.message()));
  // Clears what an interrupted attempt left, so that its files do not mix with the new ones.
  fs::remove_all(deballage, ec);
  if (auto r = programme::deballer(paquet.fichier, deballage); !r) {
    return echec(fmt::format("Paquet impossible à déballer : {}.", r.error()));
  }
  if (auto r = verifier_contenu(deballage, paquet.version); !r) {
    fs::remove_all(deballage, ec);
    return r;
  }
  // A folder of that version left by an earlier attempt is replaced, unless it is the current one.
  const auto courante = programme::cible_du_lien(racine / LIEN_COURANT);
  // Relative to `racine`, since this is both what the link will contain and what
  // executable_plus_recent accepts.
  const fs::path relative = fs::path(DOSSIER_VERSIONS) / std::string(paquet.version);
  // A missing link compares as different, so on a first installation the folder is cleared too. If
  // the link already points to this version, its folder is kept and the fresh copy is dropped
  // below.
  if (courante != relative) fs::remove_all(cible, ec);
  if (!fs::exists(cible, ec)) {
    fs::rename(deballage, cible, ec);
    if (ec) {
      fs::remove_all(deballage, ec);
      return echec(fmt::format("Installation impossible : {}.", ec.message()));
    }
  } else {
    fs::remove_all(deballage, ec);
  }
  // The switch itself. Every failure above returns before it, so the link still names the version
  // it named before.
  if (auto r = programme::pointer_lien(racine / LIEN_COURANT, relative); !r) {
    return echec(fmt::format("Bascule vers la nouvelle version impossible : {}.", r.error()));
  }
  retirer_anciennes(versions, paquet.version, version_en_cours);
  return {};
}

Resultat<void> installer_par_installateur(const Paquet& paquet, const plateforme::minisign::ClePublique& cle) {
  if (auto v = lire_version(paquet.version); !v) return echec("Version annoncée illisible.");
  auto dossier = programme::dossier_du_programme_lance();
  if (!dossier) return echec(fmt::format("Dossier du programme introuvable ({}).", dossier.error()));
  std::optional<std::string> refus;  // the signature's sentence, answered as it is
  // The check is handed over as a callback so that it runs while the file is held. Its refusal is
  // also kept in `refus`, because `r` alone would not tell a bad signature from an installer that
  // failed.
  auto r = programme::executer_installateur(paquet.fichier, *dossier, [&]() -> Resultat<void> {
    auto signature = plateforme::minisign::lire_signature(paquet.signature);
    Resultat<void> v = signature ? plateforme::minisign::verifier_fichier(cle, *signature, paquet.fichier)
                                 : Resultat<void>(std::unexpected(signature.error()));
    if (!v) refus = v.error();
    return v;
  });
  if (refus) return echec(*refus);
  if (!r) return echec(fmt::format("Installation impossible : {}.", r.error()));
  // An installer that ends without error is not proof enough: the program in place must answer
  // this exact line, for example "quillmark-poste 1.4.0", the form demarrer prints for
  // `--version`.
  const std::string attendue = fmt::format("{} {}", NOM_EXECUTABLE, paquet.version);
  auto reponse = programme::version_de(*dossier / NOM_EXECUTABLE);
  if (!reponse) {
    return echec(fmt::format("L'installateur de la version {} a laissé un programme qui ne répond pas ({}).", paquet.version,
                             reponse.error()));
  }
  if (*reponse != attendue) {
    return echec(fmt::format("L'installateur de la version {} n'a pas remplacé le programme du poste (il répond « {} »).",
                             paquet.version, *reponse));
  }
  return {};
}

std::optional<fs::path> executable_plus_recent(const fs::path& racine, std::string_view version_en_cours) {
  const auto cible = programme::cible_du_lien(racine / LIEN_COURANT);
  // Only a relative link one level below the versions folder counts: `versions/1.4.0` passes, an
  // absolute path or `versions/a/b` does not.
  if (!cible || cible->is_absolute() || cible->parent_path() != DOSSIER_VERSIONS) return std::nullopt;
  const auto version = texte_chemin(cible->filename());
  // This also ends the chain of launches: the copy started through the link runs the same search,
  // finds its own version there and carries on as the station.
  if (!plus_recente(version, version_en_cours)) return std::nullopt;
  const auto executable = racine / *cible / NOM_EXECUTABLE;
  // Without a runnable file there the launcher gets nothing and the present copy goes on.
  if (!programme::executable(executable)) return std::nullopt;
  return executable;
}

}  // namespace poste::maj
